"""Reply layouts and state changes, asked over a real TCP connection."""

import unittest

from peer import Simulator, at, checksum_holds, framed

TAG_A = "00000000ABCDEF01"
TAG_B = "0000000000000002"

SCENARIO = {
    "identity": {"type": 6, "firmware": "3.2", "monitor": "1.4", "network": True,
                 "battery": "86", "serial": "00012345", "model": "G"},
    "clock": "2026-03-05 14:07:00",
    # 05 fuelling, 07 blocked, 08 failed
    "pumps": "LALBF" + "L" * 27,
    "identifier_states": "ELLL" + "L" * 28,
    "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 1, "count": 4},
                 {"channel": 2, "brand": "G", "decimal": "2E", "nozzle": 1, "count": 2}],
    "sensors": [{"channel": 1, "nozzle": 1, "function": "20FE"}],
    "wireless": {"04": "A9"},
    "nozzles": {"04": {"totaliser": 123456789, "money": 4567, "price": 5899, "density": 745},
                "09": {"error": "r"}},
    "records": [
        {"number": 0, "nozzle": "06", "total": 5000, "volume": 1000, "price": 5000,
         "time": "2026-03-04 10:11:00", "totaliser": 77700},
        {"number": 1, "erased": True},
    ],
    "fuellings": [
        {"nozzle": "04", "total": 12345, "volume": 2093, "price": 5899, "duration": 95,
         "time": "2026-03-05 13:58:00", "tag1": TAG_A, "tag2": TAG_B},
        {"nozzle": "05", "total": 1000, "volume": 170, "price": 5899, "duration": 20,
         "time": "2026-03-05 14:01:00"},
    ],
    "live": [{"nozzle": "05", "value": 1234, "tag": "00000000CAFE0001"}],
    "card_reads": [{"tag": "0000000012345678", "nozzle": "04", "time": "2026-03-05 14:00:00"},
                   {"tag": "00000000AAAA0002", "nozzle": "08", "time": "2026-03-05 14:02:00"}],
    "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1",
               "shifts": "0800120013001800"},
              {"slot": 2, "code": "0000000033334444", "flags": "6", "type": "A"}],
    "address_blocks": {"10": "05031407" * 4},
    "event_pointer": 8190,
    "events": [{"code": 1, "time": "2026-03-01 06:00:00", "params": ["01", "02", "03", "04", "05"]},
               {"code": 70, "time": "2026-03-02 07:30:15"}],
    "event_texts": {"70": "Sensor Porta Aberta"},
}


def decode_stamp(hex8):
    """The manager's reading of a controller time stamp (months of 31 days)."""
    s = int(hex8, 16)
    year, r = divmod(s, 32140800)
    month = r // 2678400
    r -= month * 2678400
    if month == 0:
        month, year = 12, year - 1
    day, r = divmod(r, 86400)
    return (day, month, year, r // 3600, r % 3600 // 60, r % 60)


class ReadOnlyReplies(unittest.TestCase):
    """Commands that change nothing, against one simulator."""

    @classmethod
    def setUpClass(cls):
        cls.sim = Simulator(SCENARIO)
        cls.link = cls.sim.tcp()

    @classmethod
    def tearDownClass(cls):
        cls.sim.__exit__()

    def ask(self, command):
        return self.link.ask(command)

    def test_status_carries_letters_and_identification(self):
        reply = self.ask("(&S)")
        self.assertEqual(len(reply), 51)
        self.assertEqual(at(reply, 2), "S")
        self.assertEqual(at(reply, 3, 34), "LALBF" + "L" * 27)
        self.assertEqual(at(reply, 39), "6")
        self.assertEqual(at(reply, 40), "V")
        self.assertEqual(at(reply, 41, 43), "3.2")
        self.assertEqual(at(reply, 45, 47), "1.4")
        self.assertEqual(at(reply, 48), "G")
        self.assertEqual(at(reply, 49, 51), "86)")

    def test_identifier_status_is_marked_lower_case(self):
        reply = self.ask(framed("?S"))
        self.assertEqual(len(reply), 51)
        self.assertEqual(at(reply, 3, 6), "ELLL")
        self.assertEqual(at(reply, 40), "v")

    def test_serial_number(self):
        reply = self.ask("(&T99N3A)")
        self.assertEqual(reply, framed("TG9900012345"))

    def test_fuelling_head_in_each_form(self):
        for command, length in (("(&A)", 52), (framed("&A"), 52), (framed("&@"), 84)):
            with self.subTest(command=command):
                reply = self.ask(command)
                self.assertEqual(len(reply), length)
                self.assertTrue(checksum_holds(reply))
                body = reply[1:-3]
                self.assertEqual(at(body, 1, 6), "012345")
                self.assertEqual(at(body, 7, 12), "002093")
                self.assertEqual(at(body, 13, 18), "58993A")
                self.assertEqual(at(body, 19, 22), "005F")
                self.assertEqual(at(body, 23, 24), "04")
                self.assertEqual(at(body, 25, 32), "05135803")
                # records 0 and 1 were in memory, so this fuelling went to 2
                self.assertEqual(at(body, 33, 36), "0002")
                self.assertEqual(at(body, 37, 46), "0123458882")
                if length == 84:
                    self.assertEqual(at(body, 49, 64), TAG_A)
                    self.assertEqual(at(body, 65, 80), TAG_B)

    def test_live_view_and_live_tags(self):
        self.assertEqual(self.ask("(&V)"), "(05001234)")
        self.assertEqual(self.ask(framed("&V")), "(05001234)")
        self.assertEqual(self.ask(framed("?V")), "(0500000000CAFE0001)")

    def test_card_read_layout(self):
        reply = self.ask("(?A80)")
        self.assertEqual(len(reply), 37)
        self.assertTrue(checksum_holds(reply))
        self.assertEqual(at(reply, 2), "A")
        self.assertEqual(at(reply, 3, 18), "0000000012345678")
        self.assertEqual(at(reply, 19, 28), "0405140003")

    def test_diagnostics(self):
        pumps = self.ask("(&F)")
        self.assertEqual(len(pumps), 133)
        self.assertTrue(checksum_holds(pumps))
        self.assertEqual(at(pumps, 2), "F")

        def entry(reply, code):
            first = 3 + 4 * (int(code, 16) - 4)
            return at(reply, first, first + 3)

        self.assertEqual(entry(pumps, "04"), "RW3A")
        self.assertEqual(entry(pumps, "08"), "FG2E")
        self.assertEqual(entry(pumps, "0A"), "N-00")
        sensors = self.ask("(?D)")
        self.assertEqual(len(sensors), 133)
        self.assertEqual(at(sensors, 2), "D")
        self.assertEqual(entry(sensors, "04"), "RI20")
        self.assertEqual(entry(sensors, "05"), "N-00")

    def test_wireless(self):
        reply = self.ask(framed("&W"))
        self.assertEqual(len(reply), 73)
        self.assertTrue(checksum_holds(reply))
        self.assertEqual(at(reply, 2), "W")
        self.assertEqual(at(reply, 7, 10), "A9##")

    def test_totals_in_every_kind(self):
        cases = [("L", "01234588"), ("$", "00016912"), ("U", "00005899"), ("D", "00000745"),
                 ("l", "0123458882")]
        for kind, value in cases:
            with self.subTest(kind=kind):
                reply = self.ask(framed("&T04" + kind))
                self.assertEqual(reply, framed("T" + kind + "04" + value))
                self.assertEqual(len(reply), 18 if kind == "l" else 16)

    def test_nozzle_errors(self):
        cases = [
            (framed("&T0AL"), "(T?b)"),      # channel 2 has two nozzles only
            (framed("&T24L"), "(T?b)"),      # beyond channel 8
            (framed("&T04X"), "(T?m)"),
            (framed("&M04X"), "(M?m)"),
            (framed("&M08B"), "(M?t)"),      # the pump does not answer
            (framed("&M09B"), "(M?r)"),      # the pump refuses
            (framed("&P0412"), "(P?r)"),     # preset shorter than six digits
            (framed("&P04012A45"), "(P?r)"),
            (framed("&U040049A9"), "(U?r)"),
            (framed("&D04001"), "(D?r)"),
            ("(&E04000A1234)", "(E?r)"),
            ("(&H321530)", "(H?r)"),         # March has no day 32
            ("(&H052460)", "(H?r)"),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                self.assertEqual(self.ask(command), expected)

    def test_stored_records(self):
        written = self.ask(framed("&LR0000"))
        self.assertEqual(len(written), 52)
        self.assertTrue(checksum_holds(written))
        self.assertEqual(at(written, 34, 37), "0000")
        self.assertEqual(at(written, 38, 47), "0000077700")
        erased = self.ask(framed("&LR0001"))
        self.assertTrue(checksum_holds(erased))
        self.assertEqual(at(erased, 2, 7), "FFFFFF")
        self.assertEqual(at(erased, 34, 37), "FFFF")
        never = self.ask(framed("&LR0009"))
        self.assertEqual(never, "(" + "0" * 50 + ")")
        # the never-written slot passes the stored-record check as it stands
        self.assertTrue(checksum_holds(never))
        fuelled = self.ask(framed("&LR0003"))
        self.assertEqual(at(fuelled, 24, 25), "05")
        self.assertEqual(at(fuelled, 34, 37), "0003")

    def test_address_blocks(self):
        self.assertEqual(self.ask(framed("&LE01A0")), framed("05031407" * 4))
        self.assertEqual(self.ask(framed("&LE0100")), framed("0" * 32))

    def test_event_ring(self):
        self.assertEqual(self.ask("(&LP000082)"), framed("P0000"))
        first = self.ask(framed("&LL8190"))
        self.assertTrue(checksum_holds(first))
        self.assertEqual(at(first, 2), "E")
        self.assertEqual(at(first, 6, 9), "0001")
        self.assertEqual(decode_stamp(at(first, 10, 17)), (1, 3, 26, 6, 0, 0))
        self.assertEqual(at(first, 18, 27), "0102030405")
        # the version is the firmware's two characters, each as its code in hex
        self.assertEqual(at(first, 28, 31), "3332")
        second = self.ask(framed("&LL8191"))
        self.assertEqual(at(second, 6, 9), "0070")
        self.assertEqual(decode_stamp(at(second, 10, 17)), (2, 3, 26, 7, 30, 15))
        empty = self.ask(framed("&LL0000"))
        self.assertEqual(at(empty, 10, 17), "FFFFFFFF")

    def test_event_texts(self):
        self.assertEqual(self.ask(framed("&LT0070")), "(Sensor Porta Aberta )")
        self.assertEqual(self.ask(framed("&LT0071")), "(Evento 0071         )")

    def test_card_slots(self):
        stored = self.ask(framed("?LF000000"))
        self.assertEqual(len(stored), 52)
        self.assertTrue(checksum_holds(stored))
        self.assertEqual(at(stored, 4, 9), "000000")
        self.assertEqual(at(stored, 10, 15), "000002")
        self.assertEqual(at(stored, 16, 31), "0000000011112222")
        self.assertEqual(at(stored, 32, 47), "0800120013001800")
        self.assertEqual(at(stored, 48, 49), "21")
        self.assertEqual(at(self.ask(framed("?LF000001")), 16, 31), "0" * 16)
        self.assertEqual(at(self.ask(framed("?LF000002")), 48, 49), "6A")
        # firmware 2.0 and later mark the end of the memory
        self.assertEqual(at(self.ask(framed("?LF000003")), 16, 31), "F" * 16)


class OlderFirmware(unittest.TestCase):
    def test_short_status_and_no_memory_end_marker(self):
        with Simulator({"identity": {"type": 5, "firmware": "1.9", "status_length": 40}}) as sim:
            link = sim.tcp()
            status = link.ask("(&S)")
            self.assertEqual(len(status), 40)
            self.assertEqual(status[-1], ")")
            self.assertEqual(at(link.ask(framed("?LF000000")), 16, 31), "0" * 16)


class StateChanges(unittest.TestCase):
    """Commands that change the controller, each against a fresh simulator."""

    def setUp(self):
        self.sim = Simulator(SCENARIO)
        self.link = self.sim.tcp()

    def tearDown(self):
        self.sim.__exit__()

    def ask(self, command):
        return self.link.ask(command)

    def test_fuelling_queue_moves_only_on_acknowledge(self):
        first = self.ask("(&A)")
        self.assertEqual(self.ask("(&A)"), first)
        self.link.send("(&I)")
        second = self.ask("(&A)")
        self.assertEqual(at(second, 24, 25), "05")
        self.link.send("(&I)")
        self.assertEqual(self.ask("(&A)"), "(0)")
        self.link.send("(&I)")
        self.assertEqual(self.ask(framed("&@")), "(0)")

    def test_card_reads_kept_until_confirmed(self):
        first = self.ask("(?A80)")
        self.assertEqual(self.ask("(?A80)"), first)
        self.link.send(framed("?I"))
        self.assertEqual(at(self.ask("(?A80)"), 3, 20), "00000000AAAA000208")
        self.link.send(framed("?I"))
        self.assertEqual(self.ask("(?A80)"), "(0)")

    def test_nozzle_commands_are_acknowledged_and_kept(self):
        self.assertEqual(self.ask(framed("&M04B")), "(M04)")
        self.assertEqual(at(self.ask("(&S)"), 3), "B")
        self.assertEqual(self.ask(framed("&M04L")), "(M04)")
        self.assertEqual(at(self.ask("(&S)"), 3), "L")
        self.assertEqual(self.ask(framed("&U04004999")), "(U04)")
        self.assertEqual(self.ask(framed("&T04U")), framed("TU0400004999"))
        self.assertEqual(self.ask(framed("&P04000012")), "(P04)")
        self.assertEqual(self.ask(framed("&P041234567")), "(P04)")
        self.assertEqual(self.ask(framed("&D04001000")), "(D04)")
        self.assertEqual(self.ask("(&E0400001234)"), "(E04)")
        self.assertEqual(self.ask(framed("&T04l")), framed("Tl040000123400"))

    def test_unknown_command_gets_no_reply(self):
        self.link.send(framed("&?"))
        self.assertTrue(self.ask("(&S)").startswith("(S"))
        self.assertEqual([line[4] for line in self.sim.log()], ["unknown", ""])

    def read_run(self, command):
        """The frames of a configuration run."""
        self.link.send(command)
        frames = []
        while True:
            reply = self.link.read_frame()
            if reply.startswith("(S"):
                return frames
            frames.append(reply)
            if len(frames) == 1:
                # whatever the run holds arrives before this status
                self.link.send("(&S)")

    def test_pump_configuration_read_and_changed(self):
        self.assertEqual(self.read_run("(&R)"), [framed("C01W3A0104"), framed("C02G2E0102")])
        self.link.send(framed("&CT033E0103"))
        self.link.send(framed("&CW013A0100"))
        self.assertEqual(self.read_run("(&R)"), [framed("C02G2E0102"), framed("C03T3E0103")])
        self.assertEqual(self.ask(framed("&T04L")), "(T?b)")

    def test_identifier_configuration_read_and_changed(self):
        self.link.send(framed("?CI0" + "2" + "0" + "1" + "27" + "EA"))
        self.link.send(framed("?CI" + "01" + "01" + "00" + "00"))
        self.link.send("(?R)")
        self.assertEqual(self.link.read_frame(), framed("I020127EA"))
        self.link.send("(&S)")
        self.assertTrue(self.link.read_frame().startswith("(S"))

    def test_identifier_configure_form_carries_the_decimal_code_before_the_nozzle(self):
        self.link.send(framed("?CI" + "05" + "3A" + "01" + "02"))
        self.link.send(framed("?CI" + "06" + "2E" + "02" + "01"))
        self.assertEqual(self.read_run("(?R)"),
                         [framed("I010120FE"), framed("I053A0102"), framed("I062E0201")])
        # the unconfigure form names the nozzle second; a count of "00" also removes
        self.link.send(framed("?CI" + "05" + "01" + "00" + "00"))
        self.link.send(framed("?CI" + "06" + "2E" + "02" + "00"))
        self.assertEqual(self.read_run("(?R)"), [framed("I010120FE")])

    def test_card_store_and_erase(self):
        code = "00000000BEEF0003"
        stored = self.ask(framed("?F" + "6" + "2" + "G" + code + "0700110012001900"))
        self.assertEqual(len(stored), 52)
        self.assertEqual(at(stored, 4, 15), "000001000003")  # first free slot, 3 cards
        self.assertEqual(at(stored, 16, 31), code)
        self.assertEqual(at(stored, 48, 49), "62")
        # storing the same code again rewrites its slot
        again = self.ask(framed("?F" + "2" + "3" + "G" + code + "0" * 16))
        self.assertEqual(at(again, 4, 15), "000001000003")
        wrong = self.ask(framed("?FFFA" + "0000000011112222" + "00" + "000001" + "0" * 8))
        self.assertEqual(at(wrong, 16, 31), code)
        erased = self.ask(framed("?FFFA" + code + "00" + "000001" + "0" * 8))
        self.assertEqual(at(erased, 16, 31), "0" * 16)
        self.assertEqual(at(self.ask(framed("?LF000001")), 16, 31), "0" * 16)
        # erasing the last card still reports the slot free, not the memory's end
        last = self.ask(framed("?FFFA" + "0000000033334444" + "00" + "000002" + "0" * 8))
        self.assertEqual(at(last, 16, 31), "0" * 16)
        refused = [framed("?F" + "6" + "0" + "G" + code + "0" * 16),      # type 0
                   framed("?F" + "6" + "2" + "G" + "0" * 16 + "0" * 16),  # no code
                   framed("?F" + "6" + "2" + "G" + code + "07:0" + "0" * 12)]
        for command in refused:
            with self.subTest(command=command):
                self.assertEqual(self.ask(command), "(F?r)")

    def test_erase_all_cards_has_no_reply(self):
        self.link.send(framed("?F" + "00" + "L" + "0" * 16 + "00" + "000001" + "0" * 8))
        self.assertEqual(at(self.ask(framed("?LF000000")), 10, 31), "000000" + "F" * 16)

    def test_erase_fuelling_memory(self):
        self.assertEqual(self.ask(framed("&C#12345678")), "(C#)")
        self.assertEqual(self.ask(framed("&LR0000")), "(" + "0" * 50 + ")")
        self.assertEqual(self.ask("(&A)"), "(0)")


class Clock(unittest.TestCase):
    def test_clock_then_calendar_move_the_controller_time(self):
        scenario = {"clock": "2026-03-05 14:07:00",
                    "card_reads": [{"tag": "0000000012345678", "nozzle": "04"}]}
        with Simulator(scenario) as sim:
            link = sim.tcp()
            self.assertEqual(link.ask("(&H091530)"), "(&H)")
            # day, hour, minute, month of a read stamped with the controller's clock
            self.assertEqual(at(link.ask("(?A80)"), 21, 28), "09153003")
            self.assertEqual(link.ask(framed("&CH02101126")), "(&C)")
            self.assertEqual(at(link.ask("(?A80)"), 21, 28), "10153011")
            self.assertEqual(link.ask(framed("&CH02311126")), "(C?r)")  # no 31 November
            self.assertEqual(at(link.ask("(?A80)"), 21, 28), "10153011")


    def test_december_stamp_reads_back(self):
        with Simulator({"events": [{"code": 3, "time": "2026-12-24 23:59:58"}]}) as sim:
            reply = sim.tcp().ask(framed("&LL0000"))
        self.assertEqual(decode_stamp(at(reply, 10, 17)), (24, 12, 26, 23, 59, 58))


class EraseGuard(unittest.TestCase):
    def test_only_the_guard_number_erases(self):
        with Simulator({"erase_guard": "31415926", "records": [{"number": 0, "nozzle": "04"}]}) as sim:
            link = sim.tcp()
            self.assertEqual(link.ask(framed("&C#12345678")), "(C?r)")
            self.assertEqual(len(link.ask(framed("&LR0000"))), 52)
            self.assertTrue(checksum_holds(link.ask(framed("&LR0000"))))
            self.assertEqual(link.ask(framed("&C#31415926")), "(C#)")
            self.assertEqual(link.ask(framed("&LR0000")), "(" + "0" * 50 + ")")


class ExtendedRecords(unittest.TestCase):
    def test_extended_record_carries_tag_and_letter_option(self):
        scenario = {"extended_records": True, "record_letter": True,
                    "records": [{"number": 7, "nozzle": "04", "tag1": TAG_A}],
                    "fuellings": [{"nozzle": "05"}]}
        with Simulator(scenario) as sim:
            link = sim.tcp()
            record = link.ask(framed("&LR0007"))
            self.assertEqual(len(record), 74)
            self.assertTrue(checksum_holds(record))
            self.assertEqual(at(record, 50, 65), TAG_A)
            self.assertEqual(at(link.ask("(&A)"), 1, 2), "(A")
            extended = link.ask(framed("&@"))
            self.assertEqual(len(extended), 85)
            self.assertEqual(at(extended, 1, 2), "(@")
            self.assertTrue(checksum_holds(extended))


if __name__ == "__main__":
    unittest.main()
