"""The scenario's fault switches, applied to what a reply puts on the wire."""

from . import scenario as sc
from .controller import RECORD, RUN

FAULT_KEYS = {"delay_ms", "silent", "junk", "no_close", "bad_record_checksum", "crlf", "close_after",
              "refuse_records", "refuse_cards", "refuse_events"}


class Faults:
    def __init__(self, scenario):
        faults = sc.field(scenario, "faults", {}, dict, "scenario")
        sc.known(faults, FAULT_KEYS, "faults")
        self.delay = max(0, sc.field(faults, "delay_ms", 0, int, "faults")) / 1000.0
        self.silent = sc.field(faults, "silent", False, (bool, list), "faults")
        if isinstance(self.silent, list):
            for n, code in enumerate(self.silent):
                sc.fixed_text(code, 2, "faults: silent[%d]" % n)
        self.junk = sc.field(faults, "junk", "", str, "faults")
        self.no_close = sc.field(faults, "no_close", False, bool, "faults")
        self.bad_checksum = sc.field(faults, "bad_record_checksum", False, (bool, list), "faults")
        if isinstance(self.bad_checksum, list) and not all(
                isinstance(n, int) and not isinstance(n, bool) for n in self.bad_checksum):
            raise sc.ScenarioError("faults: bad_record_checksum must be true or a list of record numbers")
        self.crlf = sc.field(faults, "crlf", False, bool, "faults")
        # Record number -> how many of its next reads go unanswered.
        self.refusals = self._refusal_table(faults, "refuse_records", "record numbers")
        # Card slot / event slot -> how many of its next reads go unanswered.
        self.card_refusals = self._refusal_table(faults, "refuse_cards", "card slots")
        self.event_refusals = self._refusal_table(faults, "refuse_events", "event slots")
        self.close_after = sc.field(faults, "close_after", 0, int, "faults")

    @staticmethod
    def _refusal_table(faults, key, what):
        table = {}
        for number, count in sc.field(faults, key, {}, dict, "faults").items():
            if not number.isdigit() or not isinstance(count, int) or isinstance(count, bool) or count < 0:
                raise sc.ScenarioError("faults: %s maps %s to counts" % (key, what))
            table[int(number)] = count
        return table

    def closes(self, commands):
        """Whether a TCP connection ends at its commands-th frame."""
        return bool(self.close_after) and commands >= self.close_after

    def on_wire(self, body, reply):
        """The text sent for a reply to body, and the note the command log gets."""
        frames = reply.frames
        if reply.note == RECORD and frames and self._corrupt_record(body):
            frames = [frames[0][:-3] + "%02X" % ((int(frames[0][-3:-1], 16) + 1) % 256) + ")"]
        note = "" if reply.note in (RUN, RECORD) else reply.note
        if frames and (self._silenced(body) or self._refused(body)):
            frames, note = [], "silent"
        sent = []
        for text in frames:
            if self.no_close:
                text = text[:-1]
            sent.append(self.junk + text + ("\r\n" if self.crlf else ""))
        return "".join(sent), note

    def _silenced(self, body):
        if isinstance(self.silent, list):
            return body[:2] in self.silent
        return self.silent

    def _refused(self, body):
        if body.startswith("&LR") and body[3:].isdigit():
            table, number = self.refusals, int(body[3:])
        elif body.startswith("?LF") and body[3:].isdigit():
            table, number = self.card_refusals, int(body[3:])
        elif body.startswith("&LL") and body[3:].isdigit():
            table, number = self.event_refusals, int(body[3:])
        else:
            return False
        if table.get(number, 0) <= 0:
            return False
        table[number] -= 1
        return True

    def _corrupt_record(self, body):
        if isinstance(self.bad_checksum, list):
            return int(body[3:]) in self.bad_checksum
        return self.bad_checksum
