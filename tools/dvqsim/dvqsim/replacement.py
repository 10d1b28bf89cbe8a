"""Another controller on the same line: the switch `--replace FILE.json`.

The file says when the controller is replaced and by what:

    {"on": "&LR0500", "hangup": true, "scenario": {...}}

The first command whose body begins with `on` is not answered; from then on a
controller made from `scenario` answers, with that scenario's own timeline and
faults. With `hangup` the line drops as well: the pseudo-terminal is closed and a
new one takes the same link (made before the old one closes, so a manager that
opens the link again at once finds the new controller), and TCP connections are
closed. Without it the new controller answers on the same line, as when a cable
is moved from one controller to the next.
"""

from . import scenario as sc
from .controller import Controller

REPLACEMENT_KEYS = {"on", "hangup", "scenario"}


class Replacement:
    def __init__(self, path):
        where = "replacement"
        spec = sc.load_scenario(path)
        sc.known(spec, REPLACEMENT_KEYS, where)
        self.on = sc.field(spec, "on", None, str, where)
        if not self.on:
            raise sc.ScenarioError("%s: on must name the start of a command body" % where)
        self.hangup = sc.field(spec, "hangup", False, bool, where)
        self.scenario = sc.field(spec, "scenario", {}, dict, where)
        try:
            # Checked now, so that a scenario that cannot be used ends the start.
            Controller(self.scenario, lambda: 0.0)
        except sc.ScenarioError as error:
            raise sc.ScenarioError("%s: scenario: %s" % (where, error))
        self.done = False

    def due(self, body):
        """True once: for the first command that begins with `on`."""
        if self.done or not body.startswith(self.on):
            return False
        self.done = True
        return True
