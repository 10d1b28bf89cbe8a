"""Start, refusal of bad scenarios, the example scenarios and the end by SIGTERM."""

import json
import os
import socket
import subprocess
import tempfile
import unittest
from pathlib import Path

from peer import LIMIT, PYTHON, SCENARIOS, SIMULATOR, Simulator, at


class Lifecycle(unittest.TestCase):
    def test_sigterm_ends_cleanly(self):
        sim = Simulator(pty=True)
        link_path, port = sim.pty_path, sim.port
        self.assertTrue(os.path.islink(link_path))
        sim.tcp().ask("(&S)")
        self.assertEqual(sim.stop(), 0)
        self.assertFalse(os.path.lexists(link_path))
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", port), timeout=LIMIT).close()
        sim.dir.cleanup()

    def test_ready_line(self):
        with Simulator(pty=True) as sim:
            words = sim.ready.split()
            self.assertEqual(words[:2], ["dvqsim", "ready"])
            self.assertEqual(words[2], "tcp=127.0.0.1:%d" % sim.port)
            self.assertEqual(words[3], "pty=" + sim.pty_path)
            # without a scenario it reports itself as a controller simulator, type 0
            self.assertEqual(at(sim.tcp().ask("(&S)"), 39), "0")

    def test_example_scenarios_start(self):
        for path in sorted(SCENARIOS.glob("*.json")):
            with self.subTest(scenario=path.name):
                expected = json.loads(path.read_text()).get("identity", {}).get("type", 0)
                with Simulator(scenario_file=path) as sim:
                    self.assertEqual(at(sim.tcp().ask("(&S)"), 39), str(expected))


class Refusals(unittest.TestCase):
    def run_simulator(self, *args):
        return subprocess.run([PYTHON, str(SIMULATOR), "--tcp", "0", *args],
                              capture_output=True, text=True, timeout=LIMIT)

    def test_bad_scenarios_are_refused_with_the_field_named(self):
        cases = [
            ({"pumps": "L" * 31}, "pumps"),
            ({"pumps": "X" * 32}, "pumps"),
            ({"identity": {"firmware": "32"}}, "firmware"),
            ({"identity": {"battery": "GG"}}, "battery"),
            ({"fuellings": [{"nozzle": "03"}]}, "fuellings[0]: nozzle"),
            ({"fuellings": [{"nozzle": "04", "total": 1234567}]}, "total"),
            ({"fuellings": [{"nozzle": "04", "tag1": "0000)(S00000000"}]}, "tag1"),
            ({"cards": [{"code": "0000000011112222", "type": "0"}]}, "type"),
            ({"faults": {"slow": 1}}, "slow"),
            ({"fuelings": []}, "fuelings"),
            ({"records": [{"number": 0, "nozzle": "04", "tag": "1"}]}, "records[0]: unknown field tag"),
            ({"timeline": {"loop": 1, "events": [{"at": 2, "live_end": "04"}]}}, "loop"),
            ({"timeline": {"events": [{"at": 1}]}}, "changes nothing"),
            ({"timeline": {"events": [{"at": 1, "live": {"nozzle": "99"}}]}}, "live"),
            ([1, 2], "object"),
        ]
        with tempfile.TemporaryDirectory(prefix="dvqsim-test-") as folder:
            path = Path(folder) / "scenario.json"
            for scenario, named in cases:
                with self.subTest(scenario=scenario):
                    path.write_text(json.dumps(scenario))
                    result = self.run_simulator("--scenario", str(path))
                    self.assertEqual(result.returncode, 2)
                    self.assertIn(named, result.stderr)
                    self.assertEqual(result.stdout, "")
            path.write_text("{not json")
            self.assertEqual(self.run_simulator("--scenario", str(path)).returncode, 2)

    def test_pty_link_never_replaces_a_file(self):
        with tempfile.TemporaryDirectory(prefix="dvqsim-test-") as folder:
            path = Path(folder) / "precious"
            path.write_text("keep")
            result = self.run_simulator("--pty", str(path))
            self.assertEqual(result.returncode, 1)
            self.assertIn("not a symbolic link", result.stderr)
            self.assertEqual(path.read_text(), "keep")


if __name__ == "__main__":
    unittest.main()
