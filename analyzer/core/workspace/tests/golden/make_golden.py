#!/usr/bin/env python3
"""Golden workspace files of the send tree tests, and a reader of them.

    make_golden.py            writes the golden files beside this script
    make_golden.py --read F   prints the tree of the binary workspace file F

Written from the file format alone:

Binary form: "[TRZ]" LF "[2.00]" LF (13 bytes), then item records to the end
of the file, packed little-endian: kind (1 byte: 1 group, 2 message), item id
(4), parent id (4), name length n (4), name (n bytes, Windows-1252), and for a
message the data length m (4) and m data bytes. A record whose parent id names
no earlier record goes directly below the root. Every group's children are
shown sorted by name, letters compared without case, equal names in the order
read. An empty stored name reads back as "New Group" or "New Message".

Older text form (versions below 1.22): lines; line 4 the section "SendData";
then "[[[GROUP]]]" with a key line naming a group directly below the root,
"[[[DATA]]]" (a message below the root) or "[[[[DATA]]]]" (a message in the
group read last), each followed by a key line with the name and key lines
"0x...=41 42 43" of hexadecimal pairs with one separator each. Items keep the
order of the file.

The listing: one line per item below the root, depth first:
    <depth> <TAB> G|M <TAB> name (UTF-8) <TAB> data as hexadecimal pairs
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = b"[TRZ]\n[2.00]\n"


def record(kind, item_id, parent_id, name, data=None):
    name_bytes = name.encode("cp1252")
    out = struct.pack("<BIII", kind, item_id, parent_id, len(name_bytes)) + name_bytes
    if kind == 2:
        out += struct.pack("<I", len(data)) + data
    return out


def fold(name):
    return bytes(c + 32 if 65 <= c <= 90 else c for c in name.encode("cp1252"))


class Item:
    def __init__(self, kind, name, data=b""):
        self.kind, self.name, self.data, self.children = kind, name, data, []


def parse_binary(blob):
    """The tree of a binary file, or raises ValueError on a damaged record."""
    root = Item(0, "")
    by_id = {}
    at = len(HEADER)
    while at < len(blob):
        kind = blob[at]
        if kind not in (1, 2):
            raise ValueError("kind %d at %d" % (kind, at))
        if at + 13 > len(blob):
            raise ValueError("cut in the fixed fields at %d" % at)
        item_id, parent_id, n = struct.unpack_from("<III", blob, at + 1)
        at += 13
        if at + n > len(blob):
            raise ValueError("cut in a name")
        name = blob[at:at + n].decode("cp1252")
        at += n
        data = b""
        if kind == 2:
            if at + 4 > len(blob):
                raise ValueError("cut in a data length")
            (m,) = struct.unpack_from("<I", blob, at)
            at += 4
            if at + m > len(blob):
                raise ValueError("cut in data")
            data = blob[at:at + m]
            at += m
        if not name:
            name = "New Group" if kind == 1 else "New Message"
        item = Item(kind, name, data)
        parent = by_id.get(parent_id, root)
        parent.children.append(item)
        by_id[item_id] = item
    sort_all(root)
    return root


def sort_all(item):
    item.children.sort(key=lambda c: fold(c.name))  # stable
    for child in item.children:
        sort_all(child)


def listing(root):
    lines = []

    def walk(item, depth):
        for child in item.children:
            kind = "G" if child.kind == 1 else "M"
            lines.append("%d\t%s\t%s\t%s" % (depth, kind, child.name, " ".join("%02X" % b for b in child.data)))
            walk(child, depth + 1)

    walk(root, 1)
    return "".join(line + "\n" for line in lines)


def binary_golden():
    """Records in an order that is not the shown one: sorting, nesting,
    unknown parents, empty names and data, Windows-1252 names."""
    root = 0x1000
    records = [
        record(1, 0x2000, root, "zeta"),
        record(2, 0x2001, 0x2000, "Poll", b"\x01\x03\x00\x00\x00\x0A\xC5\xCD"),
        record(1, 0x2002, 0x2000, "inner"),
        record(2, 0x2003, 0x2002, "Preço", b"\x00\xFF\x00"),
        record(2, 0x2004, 0x2002, "", b""),
        record(2, 0x2005, 0x2000, "alpha", b"A"),
        record(1, 0x2006, root, "Alpha group"),
        record(2, 0x2007, 0x9999, "orphan goes to the root", b"\x0D\x0A"),
        record(1, 0x2008, root, ""),
        record(2, 0x2009, 0x2008, "empty", b""),
        record(2, 0x200A, root, "beta", bytes(range(256))),
    ]
    return HEADER + b"".join(records)


def text_golden():
    lines = [
        "[TRZ]",
        "[1.21]",
        "Saved by an older version",
        "[[[SendData]]]",
        "Count=3",
        "[[[DATA]]]",
        "Name=root message",
        "0x0000=41 42 43 ",
        "0x0003=44 45 4",
        "",
        "[[[GROUP]]]",
        "Name=Grüße",
        "[[[[DATA]]]]",
        "Name=Café",
        "0x0000=0D 0A",
        "",
        "[[[[DATA]]]]",
        "Name=no data",
        "",
        "[[[GROUP]]]",
        "Name=b group",
        "[[[DATA]]]",
        "Name=after group at depth 3",
        "0x0000=4142",
        "",
        "[[[[DATA]]]]",
        "Name=Zed",
        "0x0000=FF",
    ]
    text = b"\r\n".join(line.encode("cp1252") for line in lines)
    expected = [
        "1\tM\troot message\t41 42 43 44 45",
        "1\tG\tGrüße\t",
        "2\tM\tCafé\t0D 0A",
        "2\tM\tno data\t",
        "1\tG\tb group\t",
        "1\tM\tafter group at depth 3\t41",
        # a depth-3 message makes the root the current group again
        "1\tM\tZed\tFF",
    ]
    return text, "".join(e + "\n" for e in expected)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--read":
        with open(sys.argv[2], "rb") as f:
            blob = f.read()
        if not blob.startswith(b"[TRZ]\n["):
            sys.exit("not a workspace file")
        sys.stdout.write(listing(parse_binary(blob)))
        return
    binary = binary_golden()
    with open(os.path.join(HERE, "binary.trz"), "wb") as f:
        f.write(binary)
    with open(os.path.join(HERE, "binary.expected"), "w", encoding="utf-8", newline="\n") as f:
        f.write(listing(parse_binary(binary)))
    text, expected = text_golden()
    with open(os.path.join(HERE, "older.trz"), "wb") as f:
        f.write(text)
    with open(os.path.join(HERE, "older.expected"), "w", encoding="utf-8", newline="\n") as f:
        f.write(expected)


if __name__ == "__main__":
    main()
