"""Frames on the wire.

It answers the controller's ASCII protocol, whose frames look like this:

    ( &LR0012 87 )      command "&LR0012", checksum "87" = sum of the body's
                        character codes modulo 256, two upper-case hex digits

The fixed short commands ("(&S)", "(&A)", ...) and the clock and totaliser
writes carry no checksum.
"""

HEX = set("0123456789ABCDEF")
UNFRAMED_FIXED = {"&S", "&A", "&I", "&V", "&F", "?D", "&R", "?R"}
# A command longer than this never ends in ")" in a healthy conversation; the
# partial text is dropped so a noisy line cannot grow the buffer without end.
MAX_FRAME = 512


def checksum(body):
    return "%02X" % (sum(ord(c) for c in body) % 256)


def frame(body):
    return "(" + body + checksum(body) + ")"


def is_digits(text, width=None):
    return text.isascii() and text.isdigit() and (width is None or len(text) == width)


def is_hex(text, width=None):
    return len(text) > 0 and all(c in HEX for c in text) and (width is None or len(text) == width)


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
    """A text for the command log: printable ASCII as it is, the rest as \\xNN."""
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif 0x20 <= ord(c) < 0x7F:
            out.append(c)
        else:
            out.append("\\x%02x" % ord(c))
    return "".join(out)


FRAME = "frame"
JUNK = "junk"


class FrameCutter:
    """Cuts whole frames out of one byte stream, keeping a partial one between reads.

    CR and LF between frames are what a line-oriented client adds; anything
    else outside a frame, and a frame cut short by a new "(", is junk.
    """

    def __init__(self):
        self.inbox = ""
        self.in_frame = False

    def feed(self, text):
        """Yields (FRAME, text) and (JUNK, text) in the order they arrive.

        A generator, so that the caller may stop reading in the middle of a
        chunk (a connection closed by a fault) and leave the rest unseen.
        """
        for c in text:
            if c == "(":
                if self.inbox:
                    yield JUNK, self.inbox
                self.inbox, self.in_frame = "(", True
            elif self.in_frame:
                self.inbox += c
                if c == ")":
                    command, self.inbox, self.in_frame = self.inbox, "", False
                    yield FRAME, command
                    continue
            elif c in "\r\n":
                if self.inbox:
                    yield JUNK, self.inbox
                    self.inbox = ""
            else:
                self.inbox += c
            if len(self.inbox) > MAX_FRAME:
                yield JUNK, self.inbox
                self.inbox, self.in_frame = "", False
