"""The controller's state and its replies: one handler per command."""

import datetime

from . import scenario as sc
from .codes import (EVENT_RING, IDENTIFIER_LETTERS, MODE_LETTERS, NOZZLES, PUMP_LETTERS, TOTAL_KINDS,
                    controller_stamp, nozzle_index)
from .framing import HEX, frame, is_digits, is_hex

ERASE_ALL_CARDS = "?F00L" + "0" * 16 + "00" + "000001" + "00000000"


class Reply:
    """What the controller answers to one command: frames, or why it is silent."""

    def __init__(self, frames=(), note=""):
        self.frames = list(frames)
        self.note = note


NO_REPLY = "no reply"
UNKNOWN = "unknown"
# Notes that the server reads and the command log does not show: a run of
# configuration frames, and a stored record (the target of a checksum fault).
RUN = "run"
RECORD = "record"


class Controller:
    def __init__(self, scenario, clock):
        """clock() gives seconds since the simulator started."""
        self.clock = clock
        sc.check_scenario(scenario)
        self.identity = sc.Identity(scenario)

        self.clock_offset = datetime.timedelta(0)
        start = sc.time_field(scenario, "clock", "scenario")
        self.clock_start = start or datetime.datetime.now().replace(microsecond=0)

        self.pumps = sc.letters(scenario.get("pumps", "L" * NOZZLES), PUMP_LETTERS, "pumps")
        self.identifier_states = sc.letters(scenario.get("identifier_states", "L" * NOZZLES),
                                            IDENTIFIER_LETTERS, "identifier_states")

        self.channels = sc.read_channels(scenario)
        # Identifier configuration by (channel, nozzle): decimal-point code and nozzle count.
        self.identifiers = {}
        # The older manager's modem and option registers, its modem telephone
        # number and dialling prefix, as last written.
        self.registers = {}
        self.telephone = None
        self.dial_prefix = None
        self.sensors = sc.read_sensors(scenario)

        self.diagnostics = sc.read_nozzle_texts(scenario, "diagnostics", 4)
        self.sensor_diagnostics = sc.read_nozzle_texts(scenario, "sensor_diagnostics", 4)
        self.wireless = sc.read_nozzle_texts(scenario, "wireless", 2)
        self.nozzles = sc.read_nozzles(scenario)

        self.extended_records = sc.field(scenario, "extended_records", False, bool, "scenario")
        self.record_letter = sc.field(scenario, "record_letter", False, bool, "scenario")
        self.last_record = 9999 if self.identity.type == 6 else 999
        self.records = {}
        for number, fuelling in sc.read_records(scenario).items():
            self.records[number] = None if fuelling is None else fuelling.body(
                self.now(), "%04d" % number, fuelling.totaliser or "0" * 10)
        self.next_record = sc.field(scenario, "next_record",
                                    (max(self.records) + 1) if self.records else 0, int, "scenario")

        self.queue = []
        for entry, where in sc.entries(scenario, "fuellings"):
            self.add_fuelling(sc.Fuelling(entry, where))

        self.live = {}
        for entry, where in sc.entries(scenario, "live"):
            self.start_live(sc.parse_live(entry, where))

        self.card_reads = [sc.parse_card_read(entry, where) for entry, where in sc.entries(scenario, "card_reads")]

        self.card_capacity = 65536 if self.identity.firmware_number >= 2.0 else 20000
        self.cards = sc.read_cards(scenario, self.card_capacity)
        self.address_blocks = sc.read_address_blocks(scenario)

        self.events = [None] * EVENT_RING
        self.event_pointer = sc.read_event_pointer(scenario)
        for entry, where in sc.entries(scenario, "events"):
            self.add_event(sc.parse_event(entry, where, self.identity.event_version))
        self.event_texts = sc.read_event_texts(scenario)
        self.erase_guard = sc.read_erase_guard(scenario)

    # -- the state ---------------------------------------------------------

    def now(self):
        return self.clock_start + self.clock_offset + datetime.timedelta(seconds=int(self.clock()))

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

    def start_live(self, live):
        code, value, rate, tag = live
        self.live[code] = (value, rate, self.clock(), tag)

    def live_value(self, code):
        value, rate, since, _ = self.live[code]
        return min(999999, max(0, int(value + rate * (self.clock() - since))))

    def add_event(self, event):
        code, stamp, params, version = event
        stamp = stamp or controller_stamp(self.now())
        self.events[self.event_pointer] = (code, stamp, params, version)
        self.event_pointer = (self.event_pointer + 1) % EVENT_RING

    # -- command dispatch --------------------------------------------------

    def handle(self, body):
        """Reply to one command body (frame and checksum already removed).

        A command that is the whole body owns it; else the longest command
        followed by fields that begins the body owns it. A handler that does
        not recognise the fields returns None, and the command is unknown.
        """
        handler = self.WHOLE.get(body)
        if handler is None:
            handler = next((self.FOLLOWED[body[:length]] for length in self.FOLLOWED_LENGTHS
                            if body[:length] in self.FOLLOWED), None)
        return (handler and handler(self, body)) or Reply(note=UNKNOWN)

    # -- status and fuellings ----------------------------------------------

    def _status(self, body):
        return self._status_reply(self.pumps, "V")

    def _status_identifiers(self, body):
        return self._status_reply(self.identifier_states, "v")

    def _status_reply(self, letters, marker):
        ident = self.identity
        text = ("(S" + "".join(letters) + "0000" + str(ident.type) + marker + ident.firmware + "-"
                + ident.monitor + ("G" if ident.network else "-") + ident.battery + ")")
        if ident.status_length < len(text):
            text = text[:ident.status_length - 1] + ")"
        return Reply([text])

    def _fuelling(self, body):
        if not self.queue:
            return Reply(["(0)"])
        record = self.queue[0]
        if body == "&A":
            record = record[:48]
        letter = body[1] if self.record_letter else ""
        return Reply([frame(letter + record)])

    def _next_fuelling(self, body):
        if self.queue:
            self.queue.pop(0)
        return Reply(note=NO_REPLY)

    def _live(self, body):
        entries = "".join(code + "%06d" % self.live_value(code) for code in sorted(self.live))
        return Reply(["(" + (entries or "0") + ")"])

    def _live_tags(self, body):
        entries = "".join(code + self.live[code][3] for code in sorted(self.live))
        return Reply(["(" + (entries or "0") + ")"])

    def _card_read(self, body):
        if not self.card_reads:
            return Reply(["(0)"])
        tag, code, when = self.card_reads[0]
        when = when or self.now()
        return Reply([frame("A" + tag + code + "%02d%02d%02d%02d" % (when.day, when.hour, when.minute,
                                                                      when.month) + "000000")])

    def _card_read_done(self, body):
        if self.card_reads:
            self.card_reads.pop(0)
        return Reply(note=NO_REPLY)

    # -- diagnostics -------------------------------------------------------

    def _diagnostics(self, body):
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
        pairs = "".join(self.wireless.get(index, "##") for index in range(NOZZLES))
        return Reply([frame("W0000" + pairs)])

    # -- nozzles -----------------------------------------------------------

    def _serial_number(self, body):
        return Reply([frame("T" + self.identity.model + "99" + self.identity.serial)])

    def _totals(self, body):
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

    # -- clock and configuration -------------------------------------------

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

    def _erase_fuellings(self, body):
        guard = body[3:]
        if not is_digits(guard, 8) or (self.erase_guard is not None and guard != self.erase_guard):
            return Reply(["(C?r)"])
        self.records.clear()
        self.queue.clear()
        self.next_record = 0
        return Reply(["(C#)"])

    def _date(self, body):
        # The date goes as a pump configuration of the clock brand "H";
        # it is acknowledged like the clock, so the manager's wait ends at once.
        if len(body) != 11:
            return None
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

    def _configure(self, body):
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
        return Reply(note=NO_REPLY)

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
            return Reply(note=NO_REPLY)
        key = (channel, second)
        if rest == "0000":
            self.sensors.pop(key, None)
            self.identifiers.pop(key, None)
        else:
            self.sensors[key] = rest
        return Reply(note=NO_REPLY)

    def _read_configuration(self, body):
        frames = [frame("C%02d" % channel + c["brand"] + c["decimal"] + c["nozzle"] + c["count"])
                  for channel, c in sorted(self.channels.items())]
        # The modem registers follow, as written: "&H" + register + data.
        frames += [frame("&H" + register + self.registers[register])
                   for register in ("01", "11", "21") if register in self.registers]
        return Reply(frames or ["(0)"], note=RUN)

    # -- the older manager's registers ------------------------------------

    def _register(self, body):
        """Registers 01 (modem flags and time: "F" + hex digit + hhmm), 11
        and 21 (a check time: "01" or "00" + hhmm) and 31 (option bits: two
        digits + "0000"). Anything else of the same start is a nozzle
        configuration of brand "H"."""
        register, data = body[3:5], body[5:]
        valid = {
            "01": len(data) == 6 and data[0] == "F" and is_hex(data[1], 1) and is_digits(data[2:], 4),
            "11": len(data) == 6 and data[:2] in ("00", "01") and is_digits(data[2:], 4),
            "21": len(data) == 6 and data[:2] in ("00", "01") and is_digits(data[2:], 4),
            "31": len(data) == 6 and is_digits(data[:2], 2) and data[2:] == "0000",
        }.get(register, False)
        if not valid:
            return self._configure(body)
        self.registers[register] = data
        return Reply(note=NO_REPLY)

    def _telephone(self, body):
        number = body[3:]
        if len(number) != 8 or any(c not in "0123456789F" for c in number):
            return None
        self.telephone = number
        return Reply(note=NO_REPLY)

    def _dial_prefix(self, body):
        field = body[3:]
        if len(field) != 8 or any(c not in "0123456789ABCDEF@" for c in field):
            return None
        self.dial_prefix = field
        return Reply(note=NO_REPLY)

    def _read_identifiers(self, body):
        frames = [(key, 0, frame("I" + key[0] + decimal + key[1] + count))
                  for key, (decimal, count) in self.identifiers.items()]
        frames += [(key, 1, frame("I" + key[0] + key[1] + function))
                   for key, function in self.sensors.items()]
        return Reply([text for _, _, text in sorted(frames)] or ["(0)"], note=RUN)

    # -- cards -------------------------------------------------------------

    def _erase_all_cards(self, body):
        self.cards.clear()
        return Reply(note=NO_REPLY)

    def _erase_card(self, body):
        if len(body) != 5 + 16 + 2 + 6 + 8:
            return None
        code, position = body[5:21], body[23:29]
        if not is_digits(position):
            return Reply(["(F?r)"])
        slot = int(position)
        card = self.cards.get(slot)
        if card is not None and card.code == code:
            del self.cards[slot]
        return Reply([self._slot_reply("FA", slot, erased=True)])

    def _store_card(self, body):
        if len(body) != 2 + 3 + 16 + 16 or body[4] != "G":
            return None
        flags, kind, code, shifts = body[2], body[3], body[5:21], body[21:37]
        if (not is_hex(flags, 1) or kind not in HEX - {"0"} or not is_hex(code, 16)
                or code in ("0" * 16, "F" * 16) or not is_digits(shifts)):
            return Reply(["(F?r)"])
        slot = next((s for s, c in self.cards.items() if c.code == code), None)
        if slot is None:
            slot = next((s for s in range(self.card_capacity) if s not in self.cards), None)
            if slot is None:
                return Reply(["(F?r)"])
        self.cards[slot] = sc.Card(code, flags, kind, shifts)
        return Reply([self._slot_reply("FG", slot)])

    def _read_card(self, body):
        position = body[3:]
        if not is_digits(position, 6):
            return None
        return Reply([self._slot_reply("FL", int(position))])

    def _slot_reply(self, marker, slot, erased=False):
        card = self.cards.get(slot)
        if card is not None:
            fields = card.code + card.shifts + card.flags + card.kind
        elif (not erased and self.identity.firmware_number >= 2.0
              and (not self.cards or slot > max(self.cards))):
            fields = "F" * 16 + "0" * 16 + "00"
        else:
            fields = "0" * 16 + "0" * 16 + "00"
        return frame(marker + "%06d" % slot + "%06d" % len(self.cards) + fields)

    # -- memory: address blocks, stored records, events --------------------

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
        return Reply([frame(record)], note=RECORD)

    def _event_pointer(self, body):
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
        if text is None:
            return Reply([], note=NO_REPLY)
        return Reply(["(" + text[:20].ljust(20) + ")"])

    # Commands that are the whole body.
    WHOLE = {
        "&S": _status, "?S": _status_identifiers,
        "&A": _fuelling, "&@": _fuelling, "&I": _next_fuelling,
        "&V": _live, "?V": _live_tags,
        "?A": _card_read, "?I": _card_read_done,
        "&F": _diagnostics, "?D": _sensor_diagnostics, "&W": _wireless,
        "&T99N": _serial_number,
        "&R": _read_configuration, "?R": _read_identifiers,
        ERASE_ALL_CARDS: _erase_all_cards,
        "&LP0000": _event_pointer,
    }
    # Commands followed by fields.
    FOLLOWED = {
        "&T": _totals,
        "&U": _nozzle_command, "&P": _nozzle_command, "&M": _nozzle_command, "&D": _nozzle_command,
        "&E": _totaliser_write,
        "&H": _clock, "&CH02": _date, "&C#": _erase_fuellings,
        "&C": _configure, "?CI": _configure_identifier,
        "&CH01": _register, "&CH11": _register, "&CH21": _register, "&CH31": _register,
        "&CY": _telephone, "&CO": _dial_prefix,
        "?LF": _read_card, "?FFFA": _erase_card, "?F": _store_card,
        "&LE": _address_block, "&LR": _record, "&LL": _event, "&LT": _event_text,
    }
    FOLLOWED_LENGTHS = sorted({len(command) for command in FOLLOWED}, reverse=True)
