"""The frame cutter alone: what it makes of a stream that arrives in pieces."""

import unittest

import peer  # noqa: F401  (puts the simulator's package on the path)
from dvqsim.framing import FRAME, JUNK, MAX_FRAME, FrameCutter


def cut(*chunks):
    cutter = FrameCutter()
    return [event for chunk in chunks for event in cutter.feed(chunk)]


class Cutter(unittest.TestCase):
    def test_streams(self):
        cases = [
            # (chunks as they arrive, what the cutter gives)
            (["(&T9", "9N3A)"], [(FRAME, "(&T99N3A)")]),
            (["(&S)(&V)"], [(FRAME, "(&S)"), (FRAME, "(&V)")]),
            (["\r\n(&S)\r", "\n"], [(FRAME, "(&S)")]),
            (["xx\r\n(&S)"], [(JUNK, "xx"), (FRAME, "(&S)")]),
            (["x", "x(&S)"], [(JUNK, "xx"), (FRAME, "(&S)")]),
            (["(&L", "(&S)"], [(JUNK, "(&L"), (FRAME, "(&S)")]),
            # a ")" outside a frame is junk like any other character
            ([")(&S)"], [(JUNK, ")"), (FRAME, "(&S)")]),
            # nothing is given until the piece is ended
            (["(&S", "xx"], []),
        ]
        for chunks, expected in cases:
            with self.subTest(chunks=chunks):
                self.assertEqual(cut(*chunks), expected)

    def test_a_runaway_text_is_dropped_and_the_line_recovers(self):
        longest = "(" + "1" * (MAX_FRAME - 2) + ")"
        self.assertEqual(cut(longest), [(FRAME, longest)])
        runaway = "(" + "1" * MAX_FRAME
        self.assertEqual(cut(runaway[:100], runaway[100:] + ")\r(&S)"),
                         [(JUNK, runaway), (JUNK, ")"), (FRAME, "(&S)")])
        noise = "x" * (MAX_FRAME + 1)
        self.assertEqual(cut(noise + "(&S)"), [(JUNK, noise), (FRAME, "(&S)")])


if __name__ == "__main__":
    unittest.main()
