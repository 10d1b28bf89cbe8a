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


if __name__ == "__main__":
    unittest.main()
