"""Every fault switch of the scenario, seen from a real client."""

import time
import unittest

from peer import Simulator, checksum_holds, framed, wait_for

RECORDS = [{"number": 0, "nozzle": "04"}, {"number": 1, "nozzle": "05"}]


class Faults(unittest.TestCase):
    def start(self, faults, **scenario):
        scenario["faults"] = faults
        self.sim = Simulator(scenario)
        self.addCleanup(self.sim.__exit__)
        return self.sim.tcp()

    def test_reply_delay(self):
        link = self.start({"delay_ms": 1500})
        sent = time.monotonic()
        self.assertEqual(link.ask("(&V)"), "(0)")
        # a lower bound only: the reply may come later on a busy machine, never sooner
        self.assertGreaterEqual(time.monotonic() - sent, 1.5)

    def test_silence_for_every_command(self):
        link = self.start({"silent": True})
        link.send("(&S)(&V)")
        # a reply is written as soon as its line is logged, so once both lines are
        # there any reply would already be waiting on the socket
        self.assertTrue(wait_for(lambda: len(self.sim.log()) == 2))
        self.assertEqual([line[3:] for line in self.sim.log()], [["", "silent"]] * 2)
        self.assertEqual(link.available(), "")

    def test_silence_for_chosen_commands(self):
        link = self.start({"silent": ["&A", "?A"]})
        link.send("(&A)(?A80)")
        self.assertEqual(link.ask("(&V)"), "(0)")
        self.assertEqual([line[4] for line in self.sim.log()], ["silent", "silent", ""])

    def test_junk_before_the_reply(self):
        link = self.start({"junk": "\x00zz"})
        link.send("(&V)")
        self.assertEqual(link.read_frame(), "\x00zz(0)")

    def test_reply_without_closing_parenthesis(self):
        link = self.start({"no_close": True})
        link.send("(&S)")
        status = link.read_exactly(50)
        self.assertTrue(status.startswith("(S"))
        link.send("(&V)")
        self.assertEqual(link.read_exactly(2), "(0")
        self.assertNotIn(")", self.sim.log()[0][3])

    def test_bad_checksum_on_chosen_stored_records(self):
        link = self.start({"bad_record_checksum": [1]}, records=RECORDS)
        self.assertTrue(checksum_holds(link.ask(framed("&LR0000"))))
        bad = link.ask(framed("&LR0001"))
        self.assertEqual(len(bad), 52)
        self.assertFalse(checksum_holds(bad))

    def test_bad_checksum_on_every_stored_record_only(self):
        link = self.start({"bad_record_checksum": True}, records=RECORDS,
                          fuellings=[{"nozzle": "06"}])
        for number in ("0000", "0001"):
            self.assertFalse(checksum_holds(link.ask(framed("&LR" + number))))
        self.assertTrue(checksum_holds(link.ask("(&A)")))

    def test_refused_record_reads(self):
        link = self.start({"refuse_records": {"1": 2}}, records=RECORDS)
        link.send(framed("&LR0001"))
        link.send(framed("&LR0001"))
        self.assertTrue(wait_for(lambda: len(self.sim.log()) == 2))
        self.assertEqual([line[4] for line in self.sim.log()], ["silent", "silent"])
        self.assertTrue(checksum_holds(link.ask(framed("&LR0001"))), "answered once the refusals are used up")
        self.assertTrue(checksum_holds(link.ask(framed("&LR0000"))), "other records are not touched")

    def test_refused_event_reads(self):
        link = self.start({"refuse_events": {"7": 1}})
        link.send(framed("&LL0007"))
        self.assertTrue(wait_for(lambda: len(self.sim.log()) == 1))
        self.assertEqual(self.sim.log()[0][4], "silent")
        self.assertTrue(checksum_holds(link.ask(framed("&LL0007"))), "answered once the refusal is used up")

    def test_line_end_after_replies(self):
        link = self.start({"crlf": True})
        link.send("(&V)(&V)")
        self.assertEqual(link.read_exactly(10), "(0)\r\n(0)\r\n")

    def test_closing_the_connection(self):
        link = self.start({"close_after": 2})
        self.assertEqual(link.ask("(&V)"), "(0)")
        link.send("(&V)")
        self.assertTrue(link.closed_by_peer())
        self.assertEqual(self.sim.log()[-1][2:], ["(&V)", "", "closed"])
        # each connection counts its own commands
        self.assertEqual(self.sim.tcp().ask("(&V)"), "(0)")

    def test_faults_apply_to_each_frame_of_a_run(self):
        channels = [{"channel": 1}, {"channel": 2}]
        link = self.start({"junk": "#", "crlf": True}, channels=channels)
        link.send("(&R)")
        self.assertEqual(link.read_frame(), "#" + framed("C01W3A0104"))
        self.assertEqual(link.read_frame(), "\r\n#" + framed("C02W3A0104"))


if __name__ == "__main__":
    unittest.main()
