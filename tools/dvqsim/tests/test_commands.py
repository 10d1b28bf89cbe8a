"""The command table: which handler owns a body, asked of the controller directly."""

import unittest

from peer import framed
from dvqsim.controller import ERASE_ALL_CARDS, NO_REPLY, UNKNOWN, Controller

CODE = "0000000011112222"
SCENARIO = {
    "clock": "2026-03-05 14:07:00",
    "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 1, "count": 4}],
    "cards": [{"slot": 0, "code": CODE}],
}


class CommandTable(unittest.TestCase):
    def test_commands_that_share_a_start(self):
        cases = [
            # (body, the first reply frame, or the note when nothing is sent)
            ("&T99N", framed("TG9900012345")),
            ("&T99NX", UNKNOWN),
            ("&T04L", framed("TL0400000000")),
            ("&T04", UNKNOWN),
            ("&CH02150326", "(&C)"),
            ("&CH02310226", "(C?r)"),
            ("&CH0215032", UNKNOWN),
            ("&CH013A0104", NO_REPLY),
            ("&C#12345678", "(C#)"),
            ("&C#1234", "(C?r)"),
            ("&CW023A0104", NO_REPLY),
            ("&CW023A01", UNKNOWN),
            ("&R", framed("C01W3A0104")),
            ("&RX", UNKNOWN),
            ("?R", "(0)"),
            (ERASE_ALL_CARDS, NO_REPLY),
            ("?F00L" + "1" * 32, UNKNOWN),
            ("?FFFA" + CODE + "00" + "000000" + "0" * 8, framed("FA000000000000" + "0" * 34)),
            ("?FFFA" + CODE, UNKNOWN),
            ("?F21G" + "0000000033334444" + "0" * 16, framed("FG000001000002" + "0000000033334444"
                                                             + "0" * 16 + "21")),
            ("?F21X" + "0000000033334444" + "0" * 16, UNKNOWN),
            ("?LF000000", framed("FL000000000001" + CODE + "0" * 16 + "21")),
            ("?LF00000", UNKNOWN),
            ("&LE01A0", framed("0" * 32)),
            ("&LE02A0", UNKNOWN),
            ("&X", UNKNOWN),
            ("&", UNKNOWN),
            ("", UNKNOWN),
        ]
        for body, expected in cases:
            with self.subTest(body=body):
                # a fresh controller each time: some of these change the state
                reply = Controller(SCENARIO, lambda: 0.0).handle(body)
                self.assertEqual(reply.frames[0] if reply.frames else reply.note, expected)


class OlderManagerRegisters(unittest.TestCase):
    def test_register_writes_are_kept_and_read_back_with_the_configuration(self):
        controller = Controller(SCENARIO, lambda: 0.0)
        for body in ("&CH01F80745", "&CH11010630", "&CH21002200", "&CH31070000", "&CYFFFF1234", "&COFFF000FF"):
            with self.subTest(body=body):
                self.assertEqual(controller.handle(body).note, NO_REPLY)
        self.assertEqual(controller.registers, {"01": "F80745", "11": "010630", "21": "002200", "31": "070000"})
        self.assertEqual(controller.telephone, "FFFF1234")
        self.assertEqual(controller.dial_prefix, "FFF000FF")
        self.assertEqual(controller.handle("&R").frames,
                         [framed("C01W3A0104"), framed("&H01F80745"), framed("&H11010630"), framed("&H21002200")])

    def test_malformed_register_writes(self):
        cases = [
            # a register 01 that is no modem form stays a brand "H" nozzle configuration
            ("&CH01G80745", NO_REPLY),
            ("&CH11020630", NO_REPLY),
            ("&CH3107000", UNKNOWN),
            ("&CY12A41234", UNKNOWN),
            ("&CY1234", UNKNOWN),
            ("&COFFF000F)", UNKNOWN),
        ]
        for body, expected in cases:
            with self.subTest(body=body):
                controller = Controller(SCENARIO, lambda: 0.0)
                self.assertEqual(controller.handle(body).note, expected)
                self.assertEqual(controller.registers, {})


if __name__ == "__main__":
    unittest.main()
