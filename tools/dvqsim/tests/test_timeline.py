"""Changes over time: against a process each test waits for the change with a
generous limit; the timeline alone runs on an injected clock."""

import unittest

from peer import Simulator, at, framed, wait_for
from dvqsim.controller import Controller
from dvqsim.timeline import Timeline as ScenarioTimeline


class Timeline(unittest.TestCase):
    def start(self, events, loop=None, **scenario):
        scenario["timeline"] = {"events": events}
        if loop is not None:
            scenario["timeline"]["loop"] = loop
        self.sim = Simulator(scenario)
        self.addCleanup(self.sim.__exit__)
        return self.sim.tcp()

    # Each state waited for below lasts to the end of the test, so a slow start
    # can delay a change but never hide it.

    def test_a_delivery_starts_and_its_value_rises(self):
        link = self.start([
            {"at": 0.1, "pumps": {"04": "A"}, "live": {"nozzle": "04", "value": 100, "rate": 400}},
        ], pumps="L" * 32)
        self.assertTrue(wait_for(lambda: at(link.ask("(&S)"), 3) == "A"))
        values = []

        def rising():
            reply = link.ask("(&V)")
            values.append(int(at(reply, 4, 9)))
            return len(values) >= 2 and values[-1] > values[0]

        self.assertTrue(wait_for(rising))
        self.assertGreaterEqual(values[0], 100)
        self.assertEqual(at(link.ask("(&V)"), 1, 3), "(04")

    def test_a_delivery_ends_in_a_stored_fuelling(self):
        link = self.start([
            {"at": 0.1, "pumps": {"04": "A"}, "live": {"nozzle": "04", "rate": 400}},
            {"at": 0.2, "live_end": "04", "pumps": {"04": "C"},
             "fuelling": {"nozzle": "04", "total": 2000, "volume": 345}},
        ], pumps="L" * 32)
        self.assertTrue(wait_for(lambda: link.ask("(&A)") != "(0)"))
        record = link.ask("(&A)")
        self.assertEqual(at(record, 2, 13), "002000000345")
        self.assertEqual(at(link.ask("(&S)"), 3), "C")
        self.assertEqual(link.ask("(&V)"), "(0)")
        # the fuelling is also in the stored history under its address
        self.assertEqual(link.ask(framed("&LR" + at(record, 34, 37)))[1:49], record[1:49])

    def test_a_looping_timeline_keeps_fuellings_coming(self):
        link = self.start([{"at": 0.05, "fuelling": {"nozzle": "05"}}], loop=0.2)
        addresses = []

        def another():
            reply = link.ask("(&A)")
            if reply != "(0)":
                addresses.append(at(reply, 34, 37))
                link.send("(&I)")
            return len(addresses) >= 3

        self.assertTrue(wait_for(another))
        self.assertEqual(addresses[:3], ["0000", "0001", "0002"])

    def test_card_reads_events_and_identifier_states_arrive(self):
        link = self.start([
            {"at": 0.1, "card_read": {"tag": "00000000000000AB", "nozzle": "0C"},
             "event": {"code": 44, "params": ["11", "22", "33", "44", "55"]},
             "identifier_states": {"05": "A"}},
        ], event_pointer=40)
        self.assertTrue(wait_for(lambda: link.ask("(?A80)") != "(0)"))
        self.assertEqual(at(link.ask("(?A80)"), 3, 20), "00000000000000AB0C")
        self.assertEqual(link.ask("(&LP000082)"), framed("P0041"))
        event = link.ask(framed("&LL0040"))
        self.assertEqual(at(event, 6, 9), "0044")
        self.assertEqual(at(event, 18, 27), "1122334455")
        self.assertEqual(at(link.ask(framed("?S")), 4), "A")


class TimelineOnInjectedClock(unittest.TestCase):
    def setUp(self):
        self.seconds = 0.0
        self.controller = Controller({}, lambda: self.seconds)

    def timeline(self, events, loop=None):
        return ScenarioTimeline({"events": events, "loop": loop}, self.controller)

    def addresses(self):
        return [record[32:36] for record in self.controller.queue]

    def test_a_stalled_loop_catches_up_every_round_it_missed(self):
        timeline = self.timeline([{"at": 0.05, "fuelling": {"nozzle": "05"}},
                                  {"at": 0.1, "pumps": {"05": "A"}},
                                  {"at": 0.15, "pumps": {"05": "C"}}], loop=0.2)
        self.assertEqual(timeline.due(0.0), 0.05)
        self.assertEqual(timeline.due(0.12), 0.15)
        self.assertEqual((self.addresses(), self.controller.pumps[1]), (["0000"], "A"))
        # a select that wakes late: every change of rounds 1 to 4 still happens, in order
        self.assertAlmostEqual(timeline.due(0.86), 0.9)
        self.assertEqual(self.addresses(), ["0000", "0001", "0002", "0003", "0004"])
        self.assertEqual(self.controller.pumps[1], "C")

    def test_without_loop_each_event_happens_once(self):
        timeline = self.timeline([{"at": 0.5, "fuelling": {"nozzle": "05"}}])
        self.assertEqual(timeline.due(0.4), 0.5)
        self.assertIsNone(timeline.due(0.5))
        self.assertIsNone(timeline.due(100.0))
        self.assertEqual(self.addresses(), ["0000"])

    def test_a_live_value_rises_with_the_clock_and_stops_at_six_digits(self):
        timeline = self.timeline([{"at": 1, "live": {"nozzle": "04", "value": 100, "rate": 50}}])
        self.seconds = 2.0
        timeline.due(self.seconds)
        self.seconds = 4.5
        self.assertEqual(self.controller.handle("&V").frames, ["(04000225)"])
        self.seconds = 1e6
        self.assertEqual(self.controller.handle("&V").frames, ["(04999999)"])


if __name__ == "__main__":
    unittest.main()
