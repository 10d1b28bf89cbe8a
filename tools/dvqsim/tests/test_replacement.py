"""Another controller takes the line: on the same line, or after a hang-up."""

import json
import subprocess
import tempfile
import unittest
from pathlib import Path

from peer import LIMIT, PYTHON, SIMULATOR, PtyClient, Simulator, at, framed

FIRST = {"identity": {"serial": "00011111"}, "channels": [{"channel": 1, "brand": "G"}]}
SECOND = {"identity": {"serial": "00022222", "type": 5}}


def serial(stream):
    return at(stream.ask(framed("&T99N"), ""), 6, 13)


class Replacement(unittest.TestCase):
    def test_same_line(self):
        with Simulator(FIRST, pty=True, replacement={"on": "&LR0002", "scenario": SECOND}) as sim:
            line = sim.serial()
            self.assertEqual(serial(line), "00011111")
            self.assertEqual(line.ask(framed("&LR0001"), "")[0], "(")
            # The command it happens on goes unanswered; the next one meets the new controller.
            line.send(framed("&LR0002"))
            self.assertEqual(serial(line), "00022222")
            self.assertEqual(line.ask("(&R)", ""), "(0)")
            notes = [(entry[2], entry[4]) for entry in sim.log()]
            self.assertIn((framed("&LR0002"), "replaced"), notes)

    def test_hangup(self):
        with Simulator(FIRST, pty=True, replacement={"on": "&T99N", "hangup": True, "scenario": SECOND}) as sim:
            line = sim.serial()
            tcp = sim.tcp()
            self.assertEqual(at(tcp.ask("(&S)", ""), 39), "0")
            line.send(framed("&T99N"))
            # The old line hangs up, the link names a new one where the new controller answers.
            self.assertTrue(line.closed_by_peer())
            self.assertTrue(tcp.closed_by_peer())
            again = PtyClient(sim.pty_path)
            sim.clients.append(again)
            self.assertEqual(serial(again), "00022222")
            self.assertEqual(at(again.ask("(&S)", ""), 39), "5")

    def test_unusable_replacement_is_refused(self):
        cases = [({"scenario": SECOND}, "on"), ({"on": "&S", "scenario": {"pumps": "X"}}, "pumps"),
                 ({"on": "&S", "later": 1}, "later")]
        with tempfile.TemporaryDirectory(prefix="dvqsim-test-") as folder:
            path = Path(folder) / "replacement.json"
            for replacement, named in cases:
                with self.subTest(replacement=replacement):
                    path.write_text(json.dumps(replacement))
                    result = subprocess.run([PYTHON, str(SIMULATOR), "--tcp", "0", "--replace", str(path)],
                                            capture_output=True, text=True, timeout=LIMIT)
                    self.assertEqual(result.returncode, 2)
                    self.assertIn(named, result.stderr)


if __name__ == "__main__":
    unittest.main()
