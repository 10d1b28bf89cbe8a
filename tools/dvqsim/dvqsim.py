#!/usr/bin/python3
"""DVQ controller simulator: a test peer for the controller managers.

It answers the controller's ASCII protocol on 127.0.0.1 over TCP and on a
pseudo-terminal. A frame looks like this:

    ( &LR0012 87 )      command "&LR0012", checksum "87" = sum of the body's
                        character codes modulo 256, two upper-case hex digits

The fixed short commands ("(&S)", "(&A)", ...) and the clock and totaliser
writes carry no checksum. The controller's state comes from a scenario file
(see README.md); a timeline in it changes the state while the simulator runs.
"""

import argparse
import datetime
import errno
import json
import os
import selectors
import signal
import socket
import sys
import time
import tty

DEFAULT_TCP_PORT = 1771
NOZZLES = 32
EVENT_RING = 8192
# A command longer than this never ends in ")" in a healthy conversation; the
# partial text is dropped so a noisy line cannot grow the buffer without end.
MAX_FRAME = 512

PUMP_LETTERS = set("ABCEFLP")
IDENTIFIER_LETTERS = set("ABCLEF")
MODE_LETTERS = set("BLAPSHIWw")
TOTAL_KINDS = set("L$UPDl")
UNFRAMED_FIXED = {"&S", "&A", "&I", "&V", "&F", "?D", "&R", "?R"}
ERASE_ALL_CARDS = "?F00L" + "0" * 16 + "00" + "000001" + "00000000"
HEX = set("0123456789ABCDEF")


class ScenarioError(Exception):
    pass


# --------------------------------------------------------------------------
# Frame helpers


def checksum(body):
    return "%02X" % (sum(ord(c) for c in body) % 256)


def frame(body):
    return "(" + body + checksum(body) + ")"


def is_digits(text, width=None):
    return text.isascii() and text.isdigit() and (width is None or len(text) == width)


def is_hex(text, width=None):
    return len(text) > 0 and all(c in HEX for c in text) and (width is None or len(text) == width)


def nozzle_index(code):
    """Index 0..31 of a nozzle code "04".."23", or None."""
    if not is_hex(code, 2):
        return None
    value = int(code, 16)
    return value - 4 if 4 <= value <= 0x23 else None


def unwrap(command):
    """Body of a received frame, or None when its checksum does not hold."""
    inner = command[1:-1]
    if inner in UNFRAMED_FIXED or inner.startswith("&E") or inner.startswith("&H"):
        return inner
    if len(inner) < 3:
        return None
    body, digits = inner[:-2], inner[-2:]
    return body if is_hex(digits, 2) and checksum(body) == digits else None


def escape(text):
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif 0x20 <= ord(c) < 0x7F:
            out.append(c)
        else:
            out.append("\\x%02x" % ord(c))
    return "".join(out)


# --------------------------------------------------------------------------
# Controller calendar: years of 12 months of 31 days, counted in seconds.
# Month 0 stands for December of the year before.

CAL_YEAR = 12 * 31 * 86400
CAL_MONTH = 31 * 86400


def controller_stamp(when):
    # Twelve months of 31 days make the year, so December (month 12) comes out
    # as month 0 of the next year, which is how the controller reads it.
    # A 31st has no place in it and is written as the 30th.
    day = min(when.day, 30)
    seconds = (when.year - 2000) * CAL_YEAR + when.month * CAL_MONTH + day * 86400
    seconds += when.hour * 3600 + when.minute * 60 + when.second
    return "%08X" % (seconds & 0xFFFFFFFF)


# --------------------------------------------------------------------------
# Scenario reading


def _get(obj, key, default, where):
    if not isinstance(obj, dict):
        raise ScenarioError("%s must be an object" % where)
    return obj.get(key, default)


FUELLING_KEYS = {"nozzle", "total", "volume", "price", "price_code", "volume_code", "duration", "time",
                 "totaliser", "extra", "tag1", "tag2"}
SCENARIO_KEYS = {"identity", "clock", "pumps", "identifier_states", "channels", "sensors", "diagnostics",
                 "sensor_diagnostics", "wireless", "nozzles", "fuellings", "records", "next_record",
                 "extended_records", "record_letter", "live", "card_reads", "cards", "address_blocks",
                 "event_pointer", "events", "event_texts", "erase_guard", "timeline", "faults"}
FAULT_KEYS = {"delay_ms", "silent", "junk", "no_close", "bad_record_checksum", "crlf", "close_after"}
TIMELINE_CHANGES = {"pumps", "identifier_states", "live", "live_end", "fuelling", "card_read", "event"}


def _known(obj, keys, where):
    """Refuses a field the simulator does not know: a misspelt one would silently do nothing."""
    if not isinstance(obj, dict):
        raise ScenarioError("%s must be an object" % where)
    unknown = set(obj) - set(keys)
    if unknown:
        raise ScenarioError("%s: unknown field %s" % (where, ", ".join(sorted(unknown))))


def _field(obj, key, default, kind, where):
    value = _get(obj, key, default, where)
    kinds = kind if isinstance(kind, tuple) else (kind,)
    # JSON true and false are ints to Python; a count or a time is never one.
    if not isinstance(value, kind) or (isinstance(value, bool) and bool not in kinds):
        raise ScenarioError("%s: %s must be %s" % (where, key, getattr(kind, "__name__", kind)))
    return value


def _digits_field(obj, key, default, width, where):
    value = _get(obj, key, default, where)
    if isinstance(value, bool) or not isinstance(value, int) or value < 0 or value >= 10 ** width:
        raise ScenarioError("%s: %s must be a whole number of at most %d digits" % (where, key, width))
    return "%0*d" % (width, value)


def _text(value, width, where, allowed=None):
    if not isinstance(value, str) or len(value) != width or not value.isascii():
        raise ScenarioError("%s must be a text of %d characters" % (where, width))
    if allowed is not None and any(c not in allowed for c in value):
        raise ScenarioError("%s holds a character outside %s" % (where, "".join(sorted(allowed))))
    # A parenthesis would end or restart the reply frame it is sent in.
    if "(" in value or ")" in value:
        raise ScenarioError("%s must not hold parentheses" % where)
    return value


def _text_field(obj, key, default, width, where, allowed=None):
    return _text(_get(obj, key, default, where), width, "%s: %s" % (where, key), allowed)


def _nozzle_field(obj, where, key="nozzle"):
    code = _get(obj, key, None, where)
    if not isinstance(code, str) or nozzle_index(code) is None:
        raise ScenarioError('%s: %s must be a nozzle code "04" to "23"' % (where, key))
    return code


def _time_field(obj, key, where):
    text = _get(obj, key, None, where)
    if text is None:
        return None
    try:
        return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    except (TypeError, ValueError):
        raise ScenarioError('%s: %s must read "YYYY-MM-DD HH:MM:SS"' % (where, key))


def _letters(value, allowed, where):
    """The 32 letters of nozzles 04 to 23 from a text of 32."""
    if isinstance(value, str):
        return list(_text(value, NOZZLES, where, allowed))
    raise ScenarioError("%s must be a text of %d letters" % (where, NOZZLES))


def _letter_changes(value, allowed, where):
    if not isinstance(value, dict):
        raise ScenarioError("%s must map nozzle codes to letters" % where)
    changes = {}
    for code, letter in value.items():
        index = nozzle_index(code)
        if index is None or not isinstance(letter, str) or len(letter) != 1 or letter not in allowed:
            raise ScenarioError("%s: %r -> %r is not a nozzle code and a letter of %s"
                                % (where, code, letter, "".join(sorted(allowed))))
        changes[index] = letter
    return changes


class Fuelling:
    """One fuelling as the controller keeps it, before its address is known."""

    def __init__(self, entry, where, extra_keys=()):
        _known(entry, FUELLING_KEYS | set(extra_keys), where)
        self.nozzle = _nozzle_field(entry, where)
        self.total = _digits_field(entry, "total", 0, 6, where)
        self.volume = _digits_field(entry, "volume", 0, 6, where)
        self.price = _digits_field(entry, "price", 0, 4, where)
        self.price_code = _text_field(entry, "price_code", "3", 1, where)
        self.volume_code = _text_field(entry, "volume_code", "A", 1, where)
        duration = _field(entry, "duration", 0, int, where)
        if duration < 0 or duration > 0xFFFF:
            raise ScenarioError("%s: duration must be 0 to 65535 seconds" % where)
        self.duration = "%04X" % duration
        self.time = _time_field(entry, "time", where)
        self.totaliser = entry.get("totaliser")
        if self.totaliser is not None:
            self.totaliser = _digits_field(entry, "totaliser", 0, 10, where)
        self.extra = _text_field(entry, "extra", "00", 2, where)
        self.tag1 = _text_field(entry, "tag1", "0" * 16, 16, where)
        self.tag2 = _text_field(entry, "tag2", "0" * 16, 16, where)

    def volume_hundredths(self):
        """The volume in hundredths, for the nozzle's totaliser."""
        raw = int(self.volume)
        divisor = {"A": 100, "E": 1000, "F": 1000, "5": 10}.get(self.volume_code, 1)
        return raw * 100 // divisor

    def body(self, when, address, totaliser):
        stamp = self.time or when
        return (self.total + self.volume + self.price + self.price_code + self.volume_code
                + self.duration + self.nozzle
                + "%02d%02d%02d%02d" % (stamp.day, stamp.hour, stamp.minute, stamp.month)
                + address + (self.totaliser or totaliser) + self.extra + self.tag1 + self.tag2)


class Card:
    def __init__(self, code, flags, kind, shifts):
        self.code, self.flags, self.kind, self.shifts = code, flags, kind, shifts


# --------------------------------------------------------------------------
# Controller state and command handling


class Reply:
    """What the controller answers to one command: frames, or why it is silent."""

    def __init__(self, frames=(), note=""):
        self.frames = list(frames)
        self.note = note


class Controller:
    def __init__(self, scenario, clock):
        """clock() gives seconds since the simulator started."""
        self.clock = clock
        where = "scenario"
        if not isinstance(scenario, dict):
            raise ScenarioError("the scenario must be a JSON object")
        _known(scenario, SCENARIO_KEYS, where)
        ident = _field(scenario, "identity", {}, dict, where)
        _known(ident, {"type", "firmware", "monitor", "network", "battery", "serial", "model",
                       "status_length"}, "identity")
        w = "identity"
        # Type 0 is how a controller simulator identifies itself to the managers.
        self.type = _field(ident, "type", 0, int, w)
        if not 0 <= self.type <= 9:
            raise ScenarioError("identity: type must be 0 to 9")
        self.firmware = _text_field(ident, "firmware", "3.2", 3, w)
        self.monitor = _text_field(ident, "monitor", "1.0", 3, w)
        for name, value in (("firmware", self.firmware), ("monitor", self.monitor)):
            if not (value[0].isdigit() and value[1] == "." and value[2] in HEX):
                raise ScenarioError('identity: %s must read digit "." hex digit, like "3.2"' % name)
        self.network = _field(ident, "network", True, bool, w)
        self.battery = _text_field(ident, "battery", "87", 2, w, HEX)
        self.serial = _text_field(ident, "serial", "00012345", 8, w, set("0123456789"))
        self.model = _text_field(ident, "model", "G", 1, w)
        self.status_length = _field(ident, "status_length", 51, int, w)
        if not 3 <= self.status_length <= 51:
            raise ScenarioError("identity: status_length must be 3 to 51")
        self.firmware_number = int(self.firmware[0]) + int(self.firmware[2], 16) / 10

        self.clock_offset = datetime.timedelta(0)
        start = _time_field(scenario, "clock", where)
        self.clock_start = start or datetime.datetime.now().replace(microsecond=0)

        self.pumps = _letters(scenario.get("pumps", "L" * NOZZLES), PUMP_LETTERS, "pumps")
        self.identifier_states = _letters(scenario.get("identifier_states", "L" * NOZZLES),
                                          IDENTIFIER_LETTERS, "identifier_states")

        self.channels = {}
        for n, entry in enumerate(_field(scenario, "channels", [], list, where)):
            w = "channels[%d]" % n
            _known(entry, {"channel", "brand", "decimal", "nozzle", "count"}, w)
            channel = _field(entry, "channel", None, int, w)
            if not 1 <= channel <= 8:
                raise ScenarioError("%s: channel must be 1 to 8" % w)
            self.channels[channel] = {
                "brand": _text_field(entry, "brand", "W", 1, w),
                "decimal": _text_field(entry, "decimal", "3A", 2, w),
                "nozzle": _digits_field(entry, "nozzle", 1, 2, w),
                "count": _digits_field(entry, "count", 4, 2, w),
            }
        # Identifier configuration by (channel, nozzle): decimal-point code and nozzle count.
        self.identifiers = {}
        self.sensors = {}
        for n, entry in enumerate(_field(scenario, "sensors", [], list, where)):
            w = "sensors[%d]" % n
            _known(entry, {"channel", "nozzle", "function"}, w)
            channel = _digits_field(entry, "channel", None, 2, w)
            nozzle = _digits_field(entry, "nozzle", None, 2, w)
            self.sensors[(channel, nozzle)] = _text_field(entry, "function", "20FE", 4, w)

        self.diagnostics = self._nozzle_texts(scenario, "diagnostics", 4)
        self.sensor_diagnostics = self._nozzle_texts(scenario, "sensor_diagnostics", 4)
        self.wireless = self._nozzle_texts(scenario, "wireless", 2)

        self.nozzles = [{"totaliser": 0, "money": 0, "price": "0000", "density": 0,
                         "preset": "", "factor": "", "error": ""} for _ in range(NOZZLES)]
        for code, entry in _field(scenario, "nozzles", {}, dict, where).items():
            index = nozzle_index(code)
            w = "nozzles[%s]" % code
            if index is None:
                raise ScenarioError('%s: keys must be nozzle codes "04" to "23"' % w)
            _known(entry, {"totaliser", "money", "price", "density", "error"}, w)
            state = self.nozzles[index]
            state["totaliser"] = int(_digits_field(entry, "totaliser", 0, 10, w))
            state["money"] = int(_digits_field(entry, "money", 0, 8, w))
            state["price"] = _digits_field(entry, "price", 0, 4, w)
            state["density"] = int(_digits_field(entry, "density", 0, 8, w))
            state["error"] = entry.get("error", "")
            if state["error"] not in ("", "t", "r"):
                raise ScenarioError('%s: error must be "", "t" or "r"' % w)

        self.extended_records = _field(scenario, "extended_records", False, bool, where)
        self.record_letter = _field(scenario, "record_letter", False, bool, where)
        self.last_record = 9999 if self.type == 6 else 999
        self.records = {}
        for n, entry in enumerate(_field(scenario, "records", [], list, where)):
            w = "records[%d]" % n
            number = _field(entry, "number", None, int, w)
            if not 0 <= number <= 9999:
                raise ScenarioError("%s: number must be 0 to 9999" % w)
            if _field(entry, "erased", False, bool, w):
                _known(entry, {"number", "erased"}, w)
                self.records[number] = None
            else:
                fuelling = Fuelling(entry, w, ("number", "erased"))
                self.records[number] = fuelling.body(self.now(), "%04d" % number,
                                                     fuelling.totaliser or "0" * 10)
        self.next_record = _field(scenario, "next_record",
                                  (max(self.records) + 1) if self.records else 0, int, where)

        self.queue = []
        for n, entry in enumerate(_field(scenario, "fuellings", [], list, where)):
            self.add_fuelling(Fuelling(entry, "fuellings[%d]" % n))

        self.live = {}
        for n, entry in enumerate(_field(scenario, "live", [], list, where)):
            self.start_live(self.parse_live(entry, "live[%d]" % n))

        self.card_reads = []
        for n, entry in enumerate(_field(scenario, "card_reads", [], list, where)):
            self.card_reads.append(self.parse_card_read(entry, "card_reads[%d]" % n))

        self.card_capacity = 65536 if self.firmware_number >= 2.0 else 20000
        self.cards = {}
        for n, entry in enumerate(_field(scenario, "cards", [], list, where)):
            w = "cards[%d]" % n
            _known(entry, {"slot", "code", "flags", "type", "shifts"}, w)
            slot = _field(entry, "slot", n, int, w)
            if not 0 <= slot < self.card_capacity:
                raise ScenarioError("%s: slot must be 0 to %d" % (w, self.card_capacity - 1))
            self.cards[slot] = Card(_text_field(entry, "code", None, 16, w, HEX),
                                    _text_field(entry, "flags", "2", 1, w, HEX),
                                    _text_field(entry, "type", "1", 1, w, HEX - {"0"}),
                                    _text_field(entry, "shifts", "0" * 16, 16, w, set("0123456789")))

        self.address_blocks = {}
        for key, text in _field(scenario, "address_blocks", {}, dict, where).items():
            if not (isinstance(key, str) and key.isdigit() and 0 <= int(key) <= 15):
                raise ScenarioError("address_blocks: keys must be block numbers 0 to 15")
            self.address_blocks[int(key)] = _text(text, 32, "address_blocks[%s]" % key,
                                                  set("0123456789"))

        self.events = [None] * EVENT_RING
        self.event_pointer = _field(scenario, "event_pointer", 0, int, where) % EVENT_RING
        for n, entry in enumerate(_field(scenario, "events", [], list, where)):
            self.add_event(self.parse_event(entry, "events[%d]" % n))
        self.event_texts = {}
        for key, text in _field(scenario, "event_texts", {}, dict, where).items():
            if not (isinstance(key, str) and key.isdigit() and isinstance(text, str)):
                raise ScenarioError("event_texts: keys must be event codes and values texts")
            if "(" in text or ")" in text:
                raise ScenarioError("event_texts[%s] must not hold parentheses" % key)
            self.event_texts[int(key)] = text

        guard = scenario.get("erase_guard")
        self.erase_guard = None if guard is None else _text_field(scenario, "erase_guard", None, 8,
                                                                  where, set("0123456789"))

    # -- helpers for the state ---------------------------------------------

    def now(self):
        return self.clock_start + self.clock_offset + datetime.timedelta(seconds=int(self.clock()))

    def _nozzle_texts(self, scenario, key, width):
        texts = {}
        for code, text in _field(scenario, key, {}, dict, "scenario").items():
            index = nozzle_index(code)
            if index is None:
                raise ScenarioError('%s: keys must be nozzle codes "04" to "23"' % key)
            texts[index] = _text(text, width, "%s[%s]" % (key, code))
        return texts

    def configured(self, index):
        channel = self.channels.get(index // 4 + 1)
        return channel is not None and index % 4 + 1 <= int(channel["count"])

    def add_fuelling(self, fuelling):
        """A finished fuelling joins the queue and the stored history."""
        nozzle = self.nozzles[nozzle_index(fuelling.nozzle)]
        nozzle["totaliser"] = (nozzle["totaliser"] + fuelling.volume_hundredths()) % 10 ** 10
        nozzle["money"] = (nozzle["money"] + int(fuelling.total)) % 10 ** 8
        number = self.next_record % (self.last_record + 1)
        self.next_record = number + 1
        body = fuelling.body(self.now(), "%04d" % number, "%010d" % nozzle["totaliser"])
        self.records[number] = body
        self.queue.append(body)

    @staticmethod
    def parse_live(entry, where):
        _known(entry, {"nozzle", "value", "rate", "tag"}, where)
        code = _nozzle_field(entry, where)
        value = int(_digits_field(entry, "value", 0, 6, where))
        rate = _field(entry, "rate", 0, (int, float), where)
        tag = _text_field(entry, "tag", "0" * 16, 16, where)
        return code, value, rate, tag

    def start_live(self, live):
        code, value, rate, tag = live
        self.live[code] = (value, rate, self.clock(), tag)

    def live_value(self, code):
        value, rate, since, _ = self.live[code]
        return min(999999, max(0, int(value + rate * (self.clock() - since))))

    @staticmethod
    def parse_card_read(entry, where):
        _known(entry, {"tag", "nozzle", "time"}, where)
        tag = _text_field(entry, "tag", None, 16, where)
        code = _nozzle_field(entry, where)
        when = _time_field(entry, "time", where)
        return tag, code, when

    def parse_event(self, entry, where):
        """An event as (code, stamp or None for the clock's now, params, version)."""
        _known(entry, {"code", "time", "stamp", "params", "version"}, where)
        code = _field(entry, "code", None, int, where)
        if not 0 <= code <= 9999:
            raise ScenarioError("%s: code must be 0 to 9999" % where)
        stamp = None
        if "stamp" in entry:
            stamp = _text_field(entry, "stamp", None, 8, where, HEX)
        elif "time" in entry:
            stamp = controller_stamp(_time_field(entry, "time", where))
        params = _field(entry, "params", ["00"] * 5, list, where)
        if len(params) != 5:
            raise ScenarioError("%s: params must be five texts of two characters" % where)
        params = "".join(_text(p, 2, "%s: params[%d]" % (where, i)) for i, p in enumerate(params))
        version = _text_field(entry, "version", self.firmware[0] + self.firmware[2], 2, where)
        return code, stamp, params, version

    def add_event(self, event):
        code, stamp, params, version = event
        stamp = stamp or controller_stamp(self.now())
        self.events[self.event_pointer] = (code, stamp, params, version)
        self.event_pointer = (self.event_pointer + 1) % EVENT_RING

    # -- command dispatch --------------------------------------------------

    def handle(self, body):
        """Reply to one command body (frame and checksum already removed)."""
        for prefix, method in self.DISPATCH:
            if body.startswith(prefix):
                reply = method(self, body)
                if reply is not None:
                    return reply
                break
        return Reply(note="unknown")

    def _status(self, body):
        if body != "&S":
            return None
        return self._status_reply(self.pumps, "V")

    def _status_identifiers(self, body):
        if body != "?S":
            return None
        return self._status_reply(self.identifier_states, "v")

    def _status_reply(self, letters, marker):
        text = ("(S" + "".join(letters) + "0000" + str(self.type) + marker + self.firmware + "-"
                + self.monitor + ("G" if self.network else "-") + self.battery + ")")
        if self.status_length < len(text):
            text = text[:self.status_length - 1] + ")"
        return Reply([text])

    def _fuelling(self, body):
        if body not in ("&A", "&@"):
            return None
        if not self.queue:
            return Reply(["(0)"])
        record = self.queue[0]
        if body == "&A":
            record = record[:48]
        letter = body[1] if self.record_letter else ""
        return Reply([frame(letter + record)])

    def _next_fuelling(self, body):
        if body != "&I":
            return None
        if self.queue:
            self.queue.pop(0)
        return Reply(note="no reply")

    def _live(self, body):
        if body != "&V":
            return None
        entries = "".join(code + "%06d" % self.live_value(code) for code in sorted(self.live))
        return Reply(["(" + (entries or "0") + ")"])

    def _live_tags(self, body):
        if body != "?V":
            return None
        entries = "".join(code + self.live[code][3] for code in sorted(self.live))
        return Reply(["(" + (entries or "0") + ")"])

    def _card_read(self, body):
        if body != "?A":
            return None
        if not self.card_reads:
            return Reply(["(0)"])
        tag, code, when = self.card_reads[0]
        when = when or self.now()
        return Reply([frame("A" + tag + code + "%02d%02d%02d%02d" % (when.day, when.hour, when.minute,
                                                                      when.month) + "000000")])

    def _card_read_done(self, body):
        if body != "?I":
            return None
        if self.card_reads:
            self.card_reads.pop(0)
        return Reply(note="no reply")

    def _diagnostics(self, body):
        if body != "&F":
            return None
        entries = []
        for index in range(NOZZLES):
            if index in self.diagnostics:
                entries.append(self.diagnostics[index])
            elif self.configured(index):
                channel = self.channels[index // 4 + 1]
                state = "F" if self.pumps[index] == "F" else "R"
                entries.append(state + channel["brand"] + channel["decimal"])
            else:
                entries.append("N-00")
        return Reply([frame("F" + "".join(entries))])

    def _sensor_diagnostics(self, body):
        if body != "?D":
            return None
        entries = []
        for index in range(NOZZLES):
            key = ("%02d" % (index // 4 + 1), "%02d" % (index % 4 + 1))
            if index in self.sensor_diagnostics:
                entries.append(self.sensor_diagnostics[index])
            elif key in self.sensors:
                entries.append("RI" + self.sensors[key][:2])
            else:
                entries.append("N-00")
        return Reply([frame("D" + "".join(entries))])

    def _wireless(self, body):
        if body != "&W":
            return None
        pairs = "".join(self.wireless.get(index, "##") for index in range(NOZZLES))
        return Reply([frame("W0000" + pairs)])

    def _totals(self, body):
        if body == "&T99N":
            return Reply([frame("T" + self.model + "99" + self.serial)])
        if len(body) != 5:
            return None
        code, kind = body[2:4], body[4]
        error = self._nozzle_error(code)
        if error:
            return Reply(["(T?" + error + ")"])
        if kind not in TOTAL_KINDS:
            return Reply(["(T?m)"])
        nozzle = self.nozzles[nozzle_index(code)]
        if kind == "l":
            value = "%010d" % nozzle["totaliser"]
        else:
            value = "%08d" % {
                "L": nozzle["totaliser"] // 100,
                "$": nozzle["money"],
                "U": int(nozzle["price"]),
                "P": self.next_record,
                "D": nozzle["density"],
            }[kind]
        return Reply([frame("T" + kind + code + value)])

    def _nozzle_error(self, code):
        """The error letter for a command on this nozzle, or ""."""
        index = nozzle_index(code)
        if index is None or not self.configured(index):
            return "b"
        if self.nozzles[index]["error"]:
            return self.nozzles[index]["error"]
        return "t" if self.pumps[index] == "F" else ""

    def _nozzle_command(self, body):
        """Price, preset, mode and multiplier factor: acknowledged or refused."""
        letter, code, value = body[1], body[2:4], body[4:]
        error = self._nozzle_error(code)
        if not error:
            if letter == "M":
                if len(value) != 1 or value not in MODE_LETTERS:
                    error = "m"
            elif letter == "U":
                if not (value.startswith("00") and is_digits(value[2:]) and 1 <= len(value[2:]) <= 4):
                    error = "r"
            elif not (is_digits(value) and len(value) >= 6):
                error = "r"
        if error:
            return Reply(["(" + letter + "?" + error + ")"])
        nozzle = self.nozzles[nozzle_index(code)]
        if letter == "M" and value in "BL":
            self.pumps[nozzle_index(code)] = value
        elif letter == "U":
            nozzle["price"] = "%04d" % int(value[2:])
        elif letter == "P":
            nozzle["preset"] = value
        elif letter == "D":
            nozzle["factor"] = value
        return Reply(["(" + letter + code + ")"])

    def _totaliser_write(self, body):
        code, value = body[2:4], body[4:]
        error = self._nozzle_error(code) or ("" if is_digits(value, 8) else "r")
        if error:
            return Reply(["(E?" + error + ")"])
        self.nozzles[nozzle_index(code)]["totaliser"] = int(value) * 100
        return Reply(["(E" + code + ")"])

    def _clock(self, body):
        value = body[2:]
        if not is_digits(value, 6):
            return Reply(["(H?r)"])
        day, hour, minute = int(value[0:2]), int(value[2:4]), int(value[4:6])
        try:
            wanted = self.now().replace(day=day, hour=hour, minute=minute)
        except ValueError:
            return Reply(["(H?r)"])
        self.clock_offset += wanted - self.now()
        return Reply(["(&H)"])

    def _configure(self, body):
        if body.startswith("&C#"):
            guard = body[3:]
            if not is_digits(guard, 8) or (self.erase_guard is not None and guard != self.erase_guard):
                return Reply(["(C?r)"])
            self.records.clear()
            self.queue.clear()
            self.next_record = 0
            return Reply(["(C#)"])
        if body.startswith("&CH02") and len(body) == 11:
            # The date goes as a pump configuration of the clock brand "H";
            # it is acknowledged like the clock, so the manager's wait ends at once.
            if not is_digits(body[5:]):
                return Reply(["(C?r)"])
            day, month, year = int(body[5:7]), int(body[7:9]), 2000 + int(body[9:11])
            current = self.now()
            try:
                wanted = current.replace(year=year, month=month, day=day)
            except ValueError:
                return Reply(["(C?r)"])
            self.clock_offset += wanted - current
            return Reply(["(&C)"])
        if len(body) != 11:
            return None
        brand, fields = body[2], body[3:]
        channel, decimal, nozzle, count = fields[0:2], fields[2:4], fields[4:6], fields[6:8]
        if is_digits(channel) and 1 <= int(channel) <= 8 and is_digits(nozzle) and is_digits(count):
            if int(count) == 0:
                self.channels.pop(int(channel), None)
            elif int(count) <= 4:
                self.channels[int(channel)] = {"brand": brand, "decimal": decimal,
                                               "nozzle": nozzle, "count": count}
        return Reply(note="no reply")

    def _configure_identifier(self, body):
        """The three forms that share "?CI" + four two-character fields.

        Configuring an identifier sends channel, decimal-point code, nozzle and
        nozzle count; unconfiguring sends channel, nozzle, "00", "00"; a sensor
        goes as channel, nozzle and its two function pairs. Nozzles are digits
        and every decimal-point code holds a letter, which tells the first form
        from the other two.
        """
        if len(body) != 11:
            return None
        channel, second, rest = body[3:5], body[5:7], body[7:11]
        if not is_digits(second):
            nozzle, count = rest[0:2], rest[2:4]
            if count == "00":
                self.identifiers.pop((channel, nozzle), None)
            else:
                self.identifiers[(channel, nozzle)] = (second, count)
            return Reply(note="no reply")
        key = (channel, second)
        if rest == "0000":
            self.sensors.pop(key, None)
            self.identifiers.pop(key, None)
        else:
            self.sensors[key] = rest
        return Reply(note="no reply")

    def _read_configuration(self, body):
        if body == "&R":
            return Reply([frame("C%02d" % channel + c["brand"] + c["decimal"] + c["nozzle"] + c["count"])
                          for channel, c in sorted(self.channels.items())] or ["(0)"], note="run")
        if body == "?R":
            frames = [(key, 0, frame("I" + key[0] + decimal + key[1] + count))
                      for key, (decimal, count) in self.identifiers.items()]
            frames += [(key, 1, frame("I" + key[0] + key[1] + function))
                       for key, function in self.sensors.items()]
            return Reply([text for _, _, text in sorted(frames)] or ["(0)"], note="run")
        return None

    def _cards(self, body):
        if body == ERASE_ALL_CARDS:
            self.cards.clear()
            return Reply(note="no reply")
        if body.startswith("?FFFA") and len(body) == 5 + 16 + 2 + 6 + 8:
            code, position = body[5:21], body[23:29]
            if not is_digits(position):
                return Reply(["(F?r)"])
            slot = int(position)
            card = self.cards.get(slot)
            if card is not None and card.code == code:
                del self.cards[slot]
            return Reply([self._slot_reply("FA", slot, erased=True)])
        if len(body) == 2 + 3 + 16 + 16 and body[4] == "G":
            flags, kind, code, shifts = body[2], body[3], body[5:21], body[21:37]
            if (not is_hex(flags, 1) or kind not in HEX - {"0"} or not is_hex(code, 16)
                    or code in ("0" * 16, "F" * 16) or not is_digits(shifts)):
                return Reply(["(F?r)"])
            slot = next((s for s, c in self.cards.items() if c.code == code), None)
            if slot is None:
                slot = next((s for s in range(self.card_capacity) if s not in self.cards), None)
                if slot is None:
                    return Reply(["(F?r)"])
            self.cards[slot] = Card(code, flags, kind, shifts)
            return Reply([self._slot_reply("FG", slot)])
        return None

    def _read_card(self, body):
        position = body[3:]
        if not is_digits(position, 6):
            return None
        return Reply([self._slot_reply("FL", int(position))])

    def _slot_reply(self, marker, slot, erased=False):
        card = self.cards.get(slot)
        if card is not None:
            fields = card.code + card.shifts + card.flags + card.kind
        elif not erased and self.firmware_number >= 2.0 and (not self.cards or slot > max(self.cards)):
            fields = "F" * 16 + "0" * 16 + "00"
        else:
            fields = "0" * 16 + "0" * 16 + "00"
        return frame(marker + "%06d" % slot + "%06d" % len(self.cards) + fields)

    def _address_block(self, body):
        if len(body) != 7 or body[:5] != "&LE01" or body[6] != "0" or not is_hex(body[5], 1):
            return None
        return Reply([frame(self.address_blocks.get(int(body[5], 16), "0" * 32))])

    def _record(self, body):
        number = body[3:]
        if not is_digits(number, 4):
            return None
        number = int(number)
        if number not in self.records:
            return Reply(["(" + "0" * 50 + ")"])
        record = self.records[number]
        if record is None:
            record = "F" * 48
        elif self.extended_records:
            record = record[:64] + "000000"
        else:
            record = record[:48]
        return Reply([frame(record)], note="record")

    def _event_pointer(self, body):
        if body != "&LP0000":
            return None
        return Reply([frame("P%04d" % self.event_pointer)])

    def _event(self, body):
        number = body[3:]
        if not is_digits(number, 4) or int(number) >= EVENT_RING:
            return None
        entry = self.events[int(number)]
        if entry is None:
            entry = (0, "FFFFFFFF", "00" * 5, "00")
        code, stamp, params, version = entry
        version_hex = "".join("%02X" % ord(c) for c in version)
        return Reply([frame("E000" + "%04d" % code + stamp + params + version_hex)])

    def _event_text(self, body):
        code = body[3:]
        if not is_digits(code, 4):
            return None
        text = self.event_texts.get(int(code), "Evento %04d" % int(code))
        return Reply(["(" + text[:20].ljust(20) + ")"])

    # No prefix here begins another one, so the first match owns the command.
    DISPATCH = [
        ("&S", _status), ("?S", _status_identifiers),
        ("&A", _fuelling), ("&@", _fuelling), ("&I", _next_fuelling),
        ("&V", _live), ("?V", _live_tags),
        ("?A", _card_read), ("?I", _card_read_done),
        ("&F", _diagnostics), ("?D", _sensor_diagnostics), ("&W", _wireless),
        ("&T", _totals),
        ("&U", _nozzle_command), ("&P", _nozzle_command), ("&M", _nozzle_command),
        ("&D", _nozzle_command),
        ("&E", _totaliser_write), ("&H", _clock),
        ("&C", _configure), ("?CI", _configure_identifier),
        ("&R", _read_configuration), ("?R", _read_configuration),
        ("?LF", _read_card), ("?F", _cards),
        ("&LE", _address_block), ("&LR", _record), ("&LP", _event_pointer),
        ("&LL", _event), ("&LT", _event_text),
    ]


# --------------------------------------------------------------------------
# Timeline


class Timeline:
    """Changes of the controller's state at fixed seconds after the start."""

    def __init__(self, settings, controller):
        self.controller = controller
        _known(settings, {"loop", "events"}, "timeline")
        self.loop = _field(settings, "loop", None, (int, float, type(None)), "timeline")
        self.events = []
        for n, event in enumerate(_field(settings, "events", [], list, "timeline")):
            where = "timeline.events[%d]" % n
            _known(event, TIMELINE_CHANGES | {"at"}, where)
            at = _field(event, "at", None, (int, float), where)
            if at < 0:
                raise ScenarioError("%s: at must not be negative" % where)
            self.events.append((at, self._compile(event, where)))
        self.events.sort(key=lambda pair: pair[0])
        if self.loop is not None and (self.loop <= 0 or (self.events and self.events[-1][0] >= self.loop)):
            raise ScenarioError("timeline: loop must be longer than the last event's time")
        self.position = 0
        self.round = 0

    def _compile(self, event, where):
        """Checks an event once and returns the change it makes."""
        actions = []
        c = self.controller
        if "pumps" in event:
            changes = _letter_changes(event["pumps"], PUMP_LETTERS, where + ".pumps")
            actions.append(lambda: [c.pumps.__setitem__(i, v) for i, v in changes.items()])
        if "identifier_states" in event:
            changes2 = _letter_changes(event["identifier_states"], IDENTIFIER_LETTERS,
                                       where + ".identifier_states")
            actions.append(lambda: [c.identifier_states.__setitem__(i, v) for i, v in changes2.items()])
        if "live" in event:
            live = c.parse_live(event["live"], where + ".live")
            actions.append(lambda: c.start_live(live))
        if "live_end" in event:
            code = _nozzle_field(event, where, "live_end")
            actions.append(lambda: c.live.pop(code, None))
        if "fuelling" in event:
            fuelling = Fuelling(event["fuelling"], where + ".fuelling")
            actions.append(lambda: c.add_fuelling(fuelling))
        if "card_read" in event:
            read = c.parse_card_read(event["card_read"], where + ".card_read")
            actions.append(lambda: c.card_reads.append(read))
        if "event" in event:
            logged = c.parse_event(event["event"], where + ".event")
            actions.append(lambda: c.add_event(logged))
        if not actions:
            raise ScenarioError("%s changes nothing" % where)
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


# --------------------------------------------------------------------------
# Transport


class Link:
    """One byte stream to a client: a TCP connection or the pseudo-terminal."""

    def __init__(self, name, fd, sock=None):
        self.name = name
        self.fd = fd
        self.sock = sock
        self.inbox = ""
        self.in_frame = False
        self.outbox = b""
        self.commands = 0
        self.closed = False

    def write(self, data):
        self.outbox += data
        self.flush()

    def flush(self):
        """Sends what the stream takes now; the rest waits for the stream to drain."""
        while self.outbox and not self.closed:
            try:
                if self.sock is not None:
                    sent = self.sock.send(self.outbox)
                else:
                    sent = os.write(self.fd, self.outbox)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                self.outbox = b""
                return
            self.outbox = self.outbox[sent:]


class Simulator:
    def __init__(self, scenario, tcp_port, pty_link, log_path):
        self.started = time.monotonic()
        self.controller = Controller(scenario, self.elapsed)
        self.timeline = Timeline(scenario.get("timeline", {}), self.controller)
        faults = _field(scenario, "faults", {}, dict, "scenario")
        _known(faults, FAULT_KEYS, "faults")
        self.delay = max(0, _field(faults, "delay_ms", 0, int, "faults")) / 1000.0
        self.silent = _field(faults, "silent", False, (bool, list), "faults")
        if isinstance(self.silent, list):
            for n, code in enumerate(self.silent):
                _text(code, 2, "faults: silent[%d]" % n)
        self.junk = _field(faults, "junk", "", str, "faults")
        self.no_close = _field(faults, "no_close", False, bool, "faults")
        self.bad_checksum = _field(faults, "bad_record_checksum", False, (bool, list), "faults")
        if isinstance(self.bad_checksum, list) and not all(
                isinstance(n, int) and not isinstance(n, bool) for n in self.bad_checksum):
            raise ScenarioError("faults: bad_record_checksum must be true or a list of record numbers")
        self.crlf = _field(faults, "crlf", False, bool, "faults")
        self.close_after = _field(faults, "close_after", 0, int, "faults")

        self.selector = selectors.DefaultSelector()
        self.pending = []
        self.log = open(log_path, "a", encoding="ascii", errors="backslashreplace") if log_path else None
        self.links = []
        self.listener = None
        self.pty_link = None
        self.pty_slave = None
        self.running = True
        self._open_tcp(tcp_port)
        if pty_link:
            self._open_pty(pty_link)

    def elapsed(self):
        return time.monotonic() - self.started

    def ready_line(self):
        parts = ["dvqsim", "ready", "tcp=127.0.0.1:%d" % self.listener.getsockname()[1]]
        if self.pty_link:
            parts.append("pty=" + self.pty_link)
        return " ".join(parts)

    def _open_tcp(self, port):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(4)
        self.listener.setblocking(False)
        self.selector.register(self.listener, selectors.EVENT_READ, None)

    def _open_pty(self, path):
        if os.path.lexists(path) and not os.path.islink(path):
            raise FileExistsError(errno.EEXIST, "exists and is not a symbolic link", path)
        master, slave = os.openpty()
        # Raw: the manager's bytes must reach us unchanged and nothing echoes back.
        tty.setraw(slave)
        tty.setraw(master)
        os.set_blocking(master, False)
        # Holding the slave open keeps the master readable while no client has the
        # link open, so a manager that reconnects finds the same line.
        self.pty_slave = slave
        self.pty_name = os.ttyname(slave)
        temporary = path + ".dvqsim-new"
        if os.path.lexists(temporary):
            os.unlink(temporary)
        os.symlink(self.pty_name, temporary)
        os.replace(temporary, path)
        self.pty_link = path
        link = Link("pty", master)
        self.links.append(link)
        self.selector.register(master, selectors.EVENT_READ, link)

    def stop(self, *_):
        self.running = False

    def run(self):
        while self.running:
            elapsed = self.elapsed()
            next_change = self.timeline.due(elapsed)
            timeout = 0.5
            if next_change is not None:
                timeout = min(timeout, max(0.0, next_change - elapsed))
            if self.pending:
                timeout = min(timeout, max(0.0, self.pending[0][0] - time.monotonic()))
            for key, events in self.selector.select(timeout):
                if key.data is None:
                    self._accept()
                    continue
                if events & selectors.EVENT_WRITE:
                    key.data.flush()
                if events & selectors.EVENT_READ:
                    self._receive(key.data)
            self._send_due()
            self._watch_output()
        self.close()

    def _watch_output(self):
        """Asks to hear when a stream can take more while a reply is still queued."""
        for link in self.links:
            wanted = selectors.EVENT_READ | (selectors.EVENT_WRITE if link.outbox else 0)
            handle = link.sock if link.sock is not None else link.fd
            if self.selector.get_key(handle).events != wanted:
                self.selector.modify(handle, wanted, link)

    def close(self):
        for link in list(self.links):
            self._drop(link)
        self.selector.unregister(self.listener)
        self.listener.close()
        if self.pty_slave is not None:
            os.close(self.pty_slave)
        if self.pty_link and os.path.islink(self.pty_link) and os.readlink(self.pty_link) == self.pty_name:
            os.unlink(self.pty_link)
        if self.log:
            self.log.close()

    def _accept(self):
        try:
            sock, peer = self.listener.accept()
        except (BlockingIOError, InterruptedError):
            return
        sock.setblocking(False)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        link = Link("tcp:%s:%d" % peer, sock.fileno(), sock)
        self.links.append(link)
        self.selector.register(sock, selectors.EVENT_READ, link)

    def _drop(self, link):
        if link.closed:
            return
        link.closed = True
        self.selector.unregister(link.sock if link.sock is not None else link.fd)
        if link.sock is not None:
            link.sock.close()
        else:
            os.close(link.fd)
        self.links.remove(link)
        self.pending = [p for p in self.pending if p[1] is not link]

    def _receive(self, link):
        try:
            data = link.sock.recv(4096) if link.sock is not None else os.read(link.fd, 4096)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as error:
            if error.errno == errno.EIO and link.sock is None:
                return
            data = b""
        if not data:
            if link.sock is not None:
                self._drop(link)
            return
        link.flush()
        for c in data.decode("latin-1"):
            if link.closed:
                break
            command = self._cut(link, c)
            if command:
                self._answer(link, command)

    def _cut(self, link, c):
        """Feeds one character; returns a whole frame when it ends.

        CR and LF between frames are what a line-oriented client adds; anything
        else outside a frame, and a frame cut short by a new "(", is logged as junk.
        """
        if c == "(":
            if link.inbox:
                self._write_log(link, link.inbox, "", "junk")
            link.inbox, link.in_frame = "(", True
        elif link.in_frame:
            link.inbox += c
            if c == ")":
                command, link.inbox, link.in_frame = link.inbox, "", False
                return command
        elif c in "\r\n":
            if link.inbox:
                self._write_log(link, link.inbox, "", "junk")
                link.inbox = ""
        else:
            link.inbox += c
        if len(link.inbox) > MAX_FRAME:
            self._write_log(link, link.inbox, "", "junk")
            link.inbox, link.in_frame = "", False
        return None

    def _answer(self, link, command):
        link.commands += 1
        if self.close_after and link.sock is not None and link.commands >= self.close_after:
            self._write_log(link, command, "", "closed")
            self._drop(link)
            return
        body = unwrap(command)
        if body is None:
            self._write_log(link, command, "", "checksum")
            return
        reply = self.controller.handle(body)
        frames = reply.frames
        if reply.note == "record" and frames and self._corrupt_record(body):
            frames = [frames[0][:-3] + "%02X" % ((int(frames[0][-3:-1], 16) + 1) % 256) + ")"]
        note = "" if reply.note in ("run", "record") else reply.note
        if frames and self._silenced(body):
            frames, note = [], "silent"
        sent = []
        for text in frames:
            if self.no_close:
                text = text[:-1]
            sent.append(self.junk + text + ("\r\n" if self.crlf else ""))
        self._write_log(link, command, "".join(sent), note)
        if sent:
            self.pending.append((time.monotonic() + self.delay, link, "".join(sent).encode("latin-1")))
            self.pending.sort(key=lambda p: p[0])
            self._send_due()

    def _silenced(self, body):
        if isinstance(self.silent, list):
            return body[:2] in self.silent
        return self.silent

    def _corrupt_record(self, body):
        if isinstance(self.bad_checksum, list):
            return int(body[3:]) in self.bad_checksum
        return self.bad_checksum

    def _send_due(self):
        now = time.monotonic()
        while self.pending and self.pending[0][0] <= now:
            _, link, data = self.pending.pop(0)
            link.write(data)

    def _write_log(self, link, command, reply, note):
        if self.log is None:
            return
        ms = int(self.elapsed() * 1000)
        self.log.write("%d\t%s\t%s\t%s\t%s\n" % (ms, link.name, escape(command), escape(reply), note))
        self.log.flush()


def load_scenario(path):
    if path is None:
        return {}
    try:
        with open(path, encoding="utf-8") as stream:
            return json.load(stream)
    except (OSError, ValueError) as error:
        raise ScenarioError("cannot read scenario %s: %s" % (path, error))


def main(argv=None):
    parser = argparse.ArgumentParser(description="DVQ controller simulator (test peer)")
    parser.add_argument("--tcp", type=int, default=DEFAULT_TCP_PORT, metavar="PORT",
                        help="TCP port on 127.0.0.1 (default 1771; 0 picks a free port)")
    parser.add_argument("--pty", metavar="LINK", help="also serve a pseudo-terminal linked at LINK")
    parser.add_argument("--scenario", metavar="FILE.json", help="controller state and timeline")
    parser.add_argument("--log", metavar="FILE", help="append one line per command received")
    args = parser.parse_args(argv)
    try:
        simulator = Simulator(load_scenario(args.scenario), args.tcp, args.pty, args.log)
    except ScenarioError as error:
        print("dvqsim: %s" % error, file=sys.stderr)
        return 2
    except OSError as error:
        print("dvqsim: %s" % error, file=sys.stderr)
        return 1
    signal.signal(signal.SIGTERM, simulator.stop)
    signal.signal(signal.SIGINT, simulator.stop)
    print(simulator.ready_line(), flush=True)
    simulator.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
