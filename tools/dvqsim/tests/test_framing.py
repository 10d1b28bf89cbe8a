"""How the simulator cuts frames out of the stream, checks them and logs them."""

import unittest

from peer import Simulator, framed

STATUS = "(&S)"


def is_status(reply):
    return reply.startswith("(S") and len(reply) == 51


class Framing(unittest.TestCase):
    def setUp(self):
        self.sim = Simulator({"fuellings": [{"nozzle": "04"}], "card_reads": [{"tag": "1" * 16, "nozzle": "04"}]})
        self.link = self.sim.tcp()

    def tearDown(self):
        self.sim.__exit__()

    def notes(self):
        return [(line[2], line[4]) for line in self.sim.log()]

    def test_constant_frames_of_the_manager_are_accepted(self):
        for command in ("(?A80)", "(&T99N3A)", "(&LP000082)"):
            with self.subTest(command=command):
                self.assertNotEqual(self.link.ask(command), "")
        self.assertEqual([note for _, note in self.notes()], ["", "", ""])

    def test_bad_checksums_are_logged_and_not_answered(self):
        rejected = [
            "(&T99N3B)",          # wrong sum
            "(&T99N3a)",          # the digits are upper case
            "(?S)",               # a framed command sent without its checksum
            "(&LR0000)",
            "(&A6)",
        ]
        for command in rejected:
            with self.subTest(command=command):
                self.link.send(command)
                self.assertTrue(is_status(self.link.ask(STATUS)))
                self.assertEqual(self.notes()[-2], (command, "checksum"))

    def test_stream_edges(self):
        cases = [
            # (what is sent, the junk that must be logged before the status)
            ("\r\n\r\n" + STATUS, None),
            ("xx" + STATUS, "xx"),
            ("(&L" + STATUS, "(&L"),
            ("\x00\xff" + STATUS, "\\x00\\xff"),
        ]
        for sent, junk in cases:
            with self.subTest(sent=sent):
                before = len(self.sim.log())
                self.link.send(sent)
                self.assertTrue(is_status(self.link.read_frame()))
                lines = self.sim.log()[before:]
                expected = ([(junk, "junk")] if junk else []) + [(STATUS, "")]
                self.assertEqual([(line[2], line[4]) for line in lines], expected)

    def test_split_and_joined_frames(self):
        self.link.send("(&T9")
        self.link.send("9N3A)")
        self.assertEqual(self.link.read_frame(), "(TG9900012345" + "9C)")
        self.link.send("(&V)\r\n(&S)\r\n")
        self.assertEqual(self.link.read_frame(), "(0)")
        self.assertTrue(is_status(self.link.read_frame()))

    def test_reply_has_no_line_end(self):
        self.link.send("(&V)(&V)")
        self.assertEqual(self.link.read_exactly(6), "(0)(0)")

    def test_commands_with_one_millisecond_time_out_get_no_reply(self):
        silent = [
            "(&I)",
            framed("?I"),
            framed("&CW013A0104"),
            framed("?CI0101" + "20FE"),
            framed("?CI" + "01" + "3A" + "01" + "04"),
            framed("?CI0" + "1" + "0" + "1" + "27EA"),
            framed("?F" + "00" + "L" + "0" * 16 + "00" + "000001" + "0" * 8),
        ]
        for command in silent:
            with self.subTest(command=command):
                self.link.send(command)
                self.assertTrue(is_status(self.link.ask(STATUS)))

    def test_log_line_fields(self):
        self.link.ask(STATUS)
        self.link.send("(&I)")
        self.link.ask("(&A)")
        lines = self.sim.log()
        self.assertEqual(len(lines), 3)
        for line in lines:
            self.assertEqual(len(line), 5)
            self.assertTrue(line[0].isdigit())
            self.assertTrue(line[1].startswith("tcp:127.0.0.1:"))
        self.assertTrue(is_status(lines[0][3]))
        self.assertEqual(lines[1][2:], ["(&I)", "", "no reply"])
        self.assertEqual(lines[2][2:], ["(&A)", "(0)", ""])
        self.assertLessEqual(int(lines[0][0]), int(lines[2][0]))


class SerialRoad(unittest.TestCase):
    def test_pty_answers_like_tcp(self):
        with Simulator({"identity": {"type": 7}}, pty=True) as sim:
            serial = sim.serial()
            status = serial.ask(STATUS, line_end="")
            self.assertTrue(is_status(status))
            self.assertEqual(status[38], "7")
            serial.send("xx" + framed("&LR0000") + "(&T99N00)")
            self.assertEqual(serial.read_frame(), "(" + "0" * 50 + ")")
            self.assertTrue(is_status(serial.ask(STATUS, line_end="")))
            notes = [(line[1], line[4]) for line in sim.log()]
            self.assertEqual(notes, [("pty", ""), ("pty", "junk"), ("pty", ""), ("pty", "checksum"),
                                     ("pty", "")])
            # the same controller is reachable over TCP meanwhile
            self.assertTrue(is_status(sim.tcp().ask(STATUS)))

    def test_link_survives_the_client_closing(self):
        with Simulator(pty=True) as sim:
            first = sim.serial()
            self.assertTrue(is_status(first.ask(STATUS, line_end="")))
            first.close()
            sim.clients.remove(first)
            self.assertTrue(is_status(sim.serial().ask(STATUS, line_end="")))


if __name__ == "__main__":
    unittest.main()
