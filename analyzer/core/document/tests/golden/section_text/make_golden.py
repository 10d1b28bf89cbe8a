#!/usr/bin/env python3
"""Writes the golden files of the section text file tests.

lines.txt          a text file with every kind of line and line end
lines.expected     what a reader hands out for each line of lines.txt, one
                   record per line, fields separated by 0x1F:
                   line, depth, section name, key or "-", value or "-"
                   ("-" alone means absent; a present key or value is
                   written with a leading "=")
written.expected   the bytes a writer gives for the operations in WRITES

The reader here is written from the file format alone:
- a line ends at CR or LF; after a CR everything up to the next LF is
  skipped; a line keeps at most 400 characters, the rest is dropped;
- after leading blanks and tabs, "[" starts a section line: depth is the
  number of "[", the name runs to the first "]";
- otherwise the key runs to the first "=", blank or tab; blanks and tabs may
  follow; then "=" must come, else there is neither key nor value; after
  "=" only tabs are skipped, the value runs to the end of the line.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = "\x1f"

CONTENT = (
    b"[WORKSPACE]\r\n"
    b"Version=3\n"
    b"key = value with blank\n"
    b"key2=\tafter tab\n"
    b"key3=\t \tmixed\n"
    b"   [[GROUP]] trailing text\n"
    b"\t[[[DATA]]]\n"
    b"[Name [with] brackets]\n"
    b"[unclosed\n"
    b"two words\n"
    b"novalue=\n"
    b"=onlyvalue\n"
    b"key4 \t = x\n"
    b"\n"
    b"   \n"
    b"\r\n"
    b"lone\rdropped text\n"
    b"after lone CR\n"
    + b"a" * 399 + b"\n"
    + b"b" * 400 + b"\n"
    + b"c" * 401 + b"X\n"
    + b"k=" + b"v" * 500 + b"\n"
    b"last line without end"
)

WRITES = [
    ("section", "WORKSPACE"),
    ("line", 0, "Version=3"),
    ("line", 1, "Name=first"),
    ("line", 2, "[[GROUP]]"),
    ("line", 3, "Value= leading blank"),
    ("section", "[DATA"),
    ("line", 0, ""),
]


def read_lines(data):
    lines = []
    pos = 0
    while pos < len(data):
        end = pos
        while end < len(data) and data[end] not in b"\r\n":
            end += 1
        lines.append(data[pos:end][:400].decode("latin-1"))
        pos = end
        if pos < len(data) and data[pos] == 0x0D:
            lf = data.find(b"\n", pos)
            pos = len(data) if lf < 0 else lf
        if pos < len(data):
            pos += 1
    return lines


def parse(line):
    i = 0
    while i < len(line) and line[i] in " \t":
        i += 1
    rest = line[i:]
    if not rest:
        return 0, "", None, None
    if rest[0] == "[":
        close = rest.find("]")
        inner = rest if close < 0 else rest[:close]
        depth = len(inner) - len(inner.lstrip("["))
        return depth, inner[depth:], None, None
    k = 0
    while k < len(rest) and rest[k] not in "= \t":
        k += 1
    key = rest[:k]
    j = k
    while j < len(rest) and rest[j] in " \t":
        j += 1
    if j == len(rest) or rest[j] != "=":
        return 0, "", None, None
    j += 1
    while j < len(rest) and rest[j] == "\t":
        j += 1
    return 0, "", key, rest[j:]


def field(value):
    return "-" if value is None else "=" + value


def write(ops):
    out = []
    for op in ops:
        if op[0] == "section":
            out.append("[" + op[1] + "]\n")
        else:
            out.append(" " * (4 * op[1]) + op[2] + "\n")
    return "".join(out).encode("latin-1")


def main():
    with open(os.path.join(HERE, "lines.txt"), "wb") as f:
        f.write(CONTENT)
    with open(os.path.join(HERE, "lines.expected"), "wb") as f:
        for line in read_lines(CONTENT):
            depth, name, key, value = parse(line)
            record = SEP.join([line, str(depth), name, field(key), field(value)])
            f.write(record.encode("latin-1") + b"\n")
    with open(os.path.join(HERE, "written.expected"), "wb") as f:
        f.write(write(WRITES))


if __name__ == "__main__":
    main()
