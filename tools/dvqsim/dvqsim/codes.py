"""The controller's codes: nozzle addresses, state letters and its calendar."""

from .framing import is_hex

NOZZLES = 32
EVENT_RING = 8192

PUMP_LETTERS = set("ABCEFLP")
IDENTIFIER_LETTERS = set("ABCLEF")
MODE_LETTERS = set("BLAPSHIWw")
TOTAL_KINDS = set("L$UPDl")


def nozzle_index(code):
    """Index 0..31 of a nozzle code "04".."23", or None."""
    if not is_hex(code, 2):
        return None
    value = int(code, 16)
    return value - 4 if 4 <= value <= 0x23 else None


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
