"""The scenario file: the controller's state at start, read and checked.

Every reader here names the field it refuses, so that a scenario that cannot be
used ends the simulator with one line saying what is wrong.
"""

import datetime
import json

from .codes import EVENT_RING, NOZZLES, controller_stamp, nozzle_index
from .framing import HEX

DIGITS = set("0123456789")

FUELLING_KEYS = {"nozzle", "total", "volume", "price", "price_code", "volume_code", "duration", "time",
                 "totaliser", "extra", "tag1", "tag2"}
SCENARIO_KEYS = {"identity", "clock", "pumps", "identifier_states", "channels", "sensors", "diagnostics",
                 "sensor_diagnostics", "wireless", "nozzles", "fuellings", "records", "next_record",
                 "extended_records", "record_letter", "live", "card_reads", "cards", "address_blocks",
                 "event_pointer", "events", "event_texts", "erase_guard", "timeline", "faults"}
IDENTITY_KEYS = {"type", "firmware", "monitor", "network", "battery", "serial", "model", "status_length"}


class ScenarioError(Exception):
    pass


def load_scenario(path):
    if path is None:
        return {}
    try:
        with open(path, encoding="utf-8") as stream:
            return json.load(stream)
    except (OSError, ValueError) as error:
        raise ScenarioError("cannot read scenario %s: %s" % (path, error))


# --------------------------------------------------------------------------
# Fields


def get(obj, key, default, where):
    if not isinstance(obj, dict):
        raise ScenarioError("%s must be an object" % where)
    return obj.get(key, default)


def known(obj, keys, where):
    """Refuses a field the simulator does not know: a misspelt one would silently do nothing."""
    if not isinstance(obj, dict):
        raise ScenarioError("%s must be an object" % where)
    unknown = set(obj) - set(keys)
    if unknown:
        raise ScenarioError("%s: unknown field %s" % (where, ", ".join(sorted(unknown))))


def field(obj, key, default, kind, where):
    value = get(obj, key, default, where)
    kinds = kind if isinstance(kind, tuple) else (kind,)
    # JSON true and false are ints to Python; a count or a time is never one.
    if not isinstance(value, kind) or (isinstance(value, bool) and bool not in kinds):
        raise ScenarioError("%s: %s must be %s" % (where, key, getattr(kind, "__name__", kind)))
    return value


def digits_field(obj, key, default, width, where):
    value = get(obj, key, default, where)
    if isinstance(value, bool) or not isinstance(value, int) or value < 0 or value >= 10 ** width:
        raise ScenarioError("%s: %s must be a whole number of at most %d digits" % (where, key, width))
    return "%0*d" % (width, value)


def fixed_text(value, width, where, allowed=None):
    if not isinstance(value, str) or len(value) != width or not value.isascii():
        raise ScenarioError("%s must be a text of %d characters" % (where, width))
    if allowed is not None and any(c not in allowed for c in value):
        raise ScenarioError("%s holds a character outside %s" % (where, "".join(sorted(allowed))))
    # A parenthesis would end or restart the reply frame it is sent in.
    if "(" in value or ")" in value:
        raise ScenarioError("%s must not hold parentheses" % where)
    return value


def text_field(obj, key, default, width, where, allowed=None):
    return fixed_text(get(obj, key, default, where), width, "%s: %s" % (where, key), allowed)


def nozzle_field(obj, where, key="nozzle"):
    code = get(obj, key, None, where)
    if not isinstance(code, str) or nozzle_index(code) is None:
        raise ScenarioError('%s: %s must be a nozzle code "04" to "23"' % (where, key))
    return code


def time_field(obj, key, where):
    text = get(obj, key, None, where)
    if text is None:
        return None
    try:
        return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    except (TypeError, ValueError):
        raise ScenarioError('%s: %s must read "YYYY-MM-DD HH:MM:SS"' % (where, key))


def letters(value, allowed, where):
    """The 32 letters of nozzles 04 to 23 from a text of 32."""
    if isinstance(value, str):
        return list(fixed_text(value, NOZZLES, where, allowed))
    raise ScenarioError("%s must be a text of %d letters" % (where, NOZZLES))


def letter_changes(value, allowed, where):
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


def entries(scenario, key):
    """The entries of a list field with the name each is refused by."""
    return [(entry, "%s[%d]" % (key, n)) for n, entry in enumerate(field(scenario, key, [], list, "scenario"))]


# --------------------------------------------------------------------------
# Entries


class Identity:
    """What the status and serial-number replies tell about the controller."""

    def __init__(self, scenario):
        ident = field(scenario, "identity", {}, dict, "scenario")
        known(ident, IDENTITY_KEYS, "identity")
        w = "identity"
        # Type 0 is how a controller simulator identifies itself to the managers.
        self.type = field(ident, "type", 0, int, w)
        if not 0 <= self.type <= 9:
            raise ScenarioError("identity: type must be 0 to 9")
        self.firmware = text_field(ident, "firmware", "3.2", 3, w)
        self.monitor = text_field(ident, "monitor", "1.0", 3, w)
        for name, value in (("firmware", self.firmware), ("monitor", self.monitor)):
            if not (value[0].isdigit() and value[1] == "." and value[2] in HEX):
                raise ScenarioError('identity: %s must read digit "." hex digit, like "3.2"' % name)
        self.network = field(ident, "network", True, bool, w)
        self.battery = text_field(ident, "battery", "87", 2, w, HEX)
        self.serial = text_field(ident, "serial", "00012345", 8, w, DIGITS)
        self.model = text_field(ident, "model", "G", 1, w)
        self.status_length = field(ident, "status_length", 51, int, w)
        if not 3 <= self.status_length <= 51:
            raise ScenarioError("identity: status_length must be 3 to 51")
        self.firmware_number = int(self.firmware[0]) + int(self.firmware[2], 16) / 10
        # An event carries the firmware it was logged under as two characters.
        self.event_version = self.firmware[0] + self.firmware[2]


class Fuelling:
    """One fuelling as the controller keeps it, before its address is known."""

    def __init__(self, entry, where, extra_keys=()):
        known(entry, FUELLING_KEYS | set(extra_keys), where)
        self.nozzle = nozzle_field(entry, where)
        self.total = digits_field(entry, "total", 0, 6, where)
        self.volume = digits_field(entry, "volume", 0, 6, where)
        self.price = digits_field(entry, "price", 0, 4, where)
        self.price_code = text_field(entry, "price_code", "3", 1, where)
        self.volume_code = text_field(entry, "volume_code", "A", 1, where)
        duration = field(entry, "duration", 0, int, where)
        if duration < 0 or duration > 0xFFFF:
            raise ScenarioError("%s: duration must be 0 to 65535 seconds" % where)
        self.duration = "%04X" % duration
        self.time = time_field(entry, "time", where)
        self.totaliser = entry.get("totaliser")
        if self.totaliser is not None:
            self.totaliser = digits_field(entry, "totaliser", 0, 10, where)
        self.extra = text_field(entry, "extra", "00", 2, where)
        self.tag1 = text_field(entry, "tag1", "0" * 16, 16, where)
        self.tag2 = text_field(entry, "tag2", "0" * 16, 16, where)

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


def parse_live(entry, where):
    """A live entry as (nozzle code, value at start, rate per second, tag)."""
    known(entry, {"nozzle", "value", "rate", "tag"}, where)
    code = nozzle_field(entry, where)
    value = int(digits_field(entry, "value", 0, 6, where))
    rate = field(entry, "rate", 0, (int, float), where)
    tag = text_field(entry, "tag", "0" * 16, 16, where)
    return code, value, rate, tag


def parse_card_read(entry, where):
    """A card read as (tag, nozzle code, time or None for the clock's now)."""
    known(entry, {"tag", "nozzle", "time"}, where)
    tag = text_field(entry, "tag", None, 16, where)
    code = nozzle_field(entry, where)
    when = time_field(entry, "time", where)
    return tag, code, when


def parse_event(entry, where, version):
    """An event as (code, stamp or None for the clock's now, params, version)."""
    known(entry, {"code", "time", "stamp", "params", "version"}, where)
    code = field(entry, "code", None, int, where)
    if not 0 <= code <= 9999:
        raise ScenarioError("%s: code must be 0 to 9999" % where)
    stamp = None
    if "stamp" in entry:
        stamp = text_field(entry, "stamp", None, 8, where, HEX)
    elif "time" in entry:
        stamp = controller_stamp(time_field(entry, "time", where))
    params = field(entry, "params", ["00"] * 5, list, where)
    if len(params) != 5:
        raise ScenarioError("%s: params must be five texts of two characters" % where)
    params = "".join(fixed_text(p, 2, "%s: params[%d]" % (where, i)) for i, p in enumerate(params))
    version = text_field(entry, "version", version, 2, where)
    return code, stamp, params, version


# --------------------------------------------------------------------------
# Sections of the scenario, each read on its own


def check_scenario(scenario):
    if not isinstance(scenario, dict):
        raise ScenarioError("the scenario must be a JSON object")
    known(scenario, SCENARIO_KEYS, "scenario")


def read_channels(scenario):
    """Pump configuration by channel 1..8."""
    channels = {}
    for entry, w in entries(scenario, "channels"):
        known(entry, {"channel", "brand", "decimal", "nozzle", "count"}, w)
        channel = field(entry, "channel", None, int, w)
        if not 1 <= channel <= 8:
            raise ScenarioError("%s: channel must be 1 to 8" % w)
        channels[channel] = {
            "brand": text_field(entry, "brand", "W", 1, w),
            "decimal": text_field(entry, "decimal", "3A", 2, w),
            "nozzle": digits_field(entry, "nozzle", 1, 2, w),
            "count": digits_field(entry, "count", 4, 2, w),
        }
    return channels


def read_sensors(scenario):
    """Sensor functions by (channel, nozzle), both as two digits."""
    sensors = {}
    for entry, w in entries(scenario, "sensors"):
        known(entry, {"channel", "nozzle", "function"}, w)
        channel = digits_field(entry, "channel", None, 2, w)
        nozzle = digits_field(entry, "nozzle", None, 2, w)
        sensors[(channel, nozzle)] = text_field(entry, "function", "20FE", 4, w)
    return sensors


def read_nozzle_texts(scenario, key, width):
    texts = {}
    for code, text in field(scenario, key, {}, dict, "scenario").items():
        index = nozzle_index(code)
        if index is None:
            raise ScenarioError('%s: keys must be nozzle codes "04" to "23"' % key)
        texts[index] = fixed_text(text, width, "%s[%s]" % (key, code))
    return texts


def read_nozzles(scenario):
    """Each nozzle's counters and forced error, in nozzle order."""
    nozzles = [{"totaliser": 0, "money": 0, "price": "0000", "density": 0,
                "preset": "", "factor": "", "error": ""} for _ in range(NOZZLES)]
    for code, entry in field(scenario, "nozzles", {}, dict, "scenario").items():
        index = nozzle_index(code)
        w = "nozzles[%s]" % code
        if index is None:
            raise ScenarioError('%s: keys must be nozzle codes "04" to "23"' % w)
        known(entry, {"totaliser", "money", "price", "density", "error"}, w)
        state = nozzles[index]
        state["totaliser"] = int(digits_field(entry, "totaliser", 0, 10, w))
        state["money"] = int(digits_field(entry, "money", 0, 8, w))
        state["price"] = digits_field(entry, "price", 0, 4, w)
        state["density"] = int(digits_field(entry, "density", 0, 8, w))
        state["error"] = entry.get("error", "")
        if state["error"] not in ("", "t", "r"):
            raise ScenarioError('%s: error must be "", "t" or "r"' % w)
    return nozzles


def read_records(scenario):
    """Stored records by number: a Fuelling, or None for an erased one."""
    records = {}
    for entry, w in entries(scenario, "records"):
        number = field(entry, "number", None, int, w)
        if not 0 <= number <= 9999:
            raise ScenarioError("%s: number must be 0 to 9999" % w)
        if field(entry, "erased", False, bool, w):
            known(entry, {"number", "erased"}, w)
            records[number] = None
        else:
            records[number] = Fuelling(entry, w, ("number", "erased"))
    return records


def read_cards(scenario, capacity):
    cards = {}
    for n, (entry, w) in enumerate(entries(scenario, "cards")):
        known(entry, {"slot", "code", "flags", "type", "shifts"}, w)
        slot = field(entry, "slot", n, int, w)
        if not 0 <= slot < capacity:
            raise ScenarioError("%s: slot must be 0 to %d" % (w, capacity - 1))
        cards[slot] = Card(text_field(entry, "code", None, 16, w, HEX),
                           text_field(entry, "flags", "2", 1, w, HEX),
                           text_field(entry, "type", "1", 1, w, HEX - {"0"}),
                           text_field(entry, "shifts", "0" * 16, 16, w, DIGITS))
    return cards


def read_address_blocks(scenario):
    blocks = {}
    for key, text in field(scenario, "address_blocks", {}, dict, "scenario").items():
        if not (isinstance(key, str) and key.isdigit() and 0 <= int(key) <= 15):
            raise ScenarioError("address_blocks: keys must be block numbers 0 to 15")
        blocks[int(key)] = fixed_text(text, 32, "address_blocks[%s]" % key, DIGITS)
    return blocks


def read_event_pointer(scenario):
    return field(scenario, "event_pointer", 0, int, "scenario") % EVENT_RING


def read_event_texts(scenario):
    texts = {}
    for key, text in field(scenario, "event_texts", {}, dict, "scenario").items():
        if not (isinstance(key, str) and key.isdigit() and (text is None or isinstance(text, str))):
            raise ScenarioError("event_texts: keys must be event codes and values texts or null")
        if text is not None and ("(" in text or ")" in text):
            raise ScenarioError("event_texts[%s] must not hold parentheses" % key)
        texts[int(key)] = text
    return texts


def read_erase_guard(scenario):
    """The only number that erases the fuelling memory, or None for any."""
    if scenario.get("erase_guard") is None:
        return None
    return text_field(scenario, "erase_guard", None, 8, "scenario", DIGITS)
