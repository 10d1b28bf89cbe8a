"""Changes of the controller's state at fixed seconds after the start."""

from . import scenario as sc
from .codes import IDENTIFIER_LETTERS, PUMP_LETTERS

TIMELINE_CHANGES = {"pumps", "identifier_states", "live", "live_end", "fuelling", "card_read", "event"}


class Timeline:
    def __init__(self, settings, controller):
        self.controller = controller
        sc.known(settings, {"loop", "events"}, "timeline")
        self.loop = sc.field(settings, "loop", None, (int, float, type(None)), "timeline")
        self.events = []
        for n, event in enumerate(sc.field(settings, "events", [], list, "timeline")):
            where = "timeline.events[%d]" % n
            sc.known(event, TIMELINE_CHANGES | {"at"}, where)
            at = sc.field(event, "at", None, (int, float), where)
            if at < 0:
                raise sc.ScenarioError("%s: at must not be negative" % where)
            self.events.append((at, self._compile(event, where)))
        self.events.sort(key=lambda pair: pair[0])
        if self.loop is not None and (self.loop <= 0 or (self.events and self.events[-1][0] >= self.loop)):
            raise sc.ScenarioError("timeline: loop must be longer than the last event's time")
        self.position = 0
        self.round = 0

    def _compile(self, event, where):
        """Checks an event once and returns the change it makes."""
        actions = []
        c = self.controller
        if "pumps" in event:
            changes = sc.letter_changes(event["pumps"], PUMP_LETTERS, where + ".pumps")
            actions.append(lambda: [c.pumps.__setitem__(i, v) for i, v in changes.items()])
        if "identifier_states" in event:
            changes2 = sc.letter_changes(event["identifier_states"], IDENTIFIER_LETTERS,
                                         where + ".identifier_states")
            actions.append(lambda: [c.identifier_states.__setitem__(i, v) for i, v in changes2.items()])
        if "live" in event:
            live = sc.parse_live(event["live"], where + ".live")
            actions.append(lambda: c.start_live(live))
        if "live_end" in event:
            code = sc.nozzle_field(event, where, "live_end")
            actions.append(lambda: c.live.pop(code, None))
        if "fuelling" in event:
            fuelling = sc.Fuelling(event["fuelling"], where + ".fuelling")
            actions.append(lambda: c.add_fuelling(fuelling))
        if "card_read" in event:
            read = sc.parse_card_read(event["card_read"], where + ".card_read")
            actions.append(lambda: c.card_reads.append(read))
        if "event" in event:
            logged = sc.parse_event(event["event"], where + ".event", c.identity.event_version)
            actions.append(lambda: c.add_event(logged))
        if not actions:
            raise sc.ScenarioError("%s changes nothing" % where)
        return actions

    def due(self, elapsed):
        """Applies every event due by elapsed seconds; returns when the next one is due."""
        while self.events:
            at, actions = self.events[self.position]
            when = at + self.round * (self.loop or 0)
            if when > elapsed:
                return when
            for action in actions:
                action()
            self.position += 1
            if self.position == len(self.events):
                if self.loop is None:
                    self.events = []
                    return None
                self.position = 0
                self.round += 1
        return None
