#!/usr/bin/env python3
"""Writes the golden files of the capture export tests.

The capture is BYTES below, broken into rows of WIDTH bytes. For each
"Data format" (0 hexadecimal, 1 ASCII, 2 both) and "Data address format"
(0 hexadecimal, 1 decimal) it writes what the text export and the RTF
export must give:

  text_f<format>_a<address>.txt
  rtf_f<format>_a<address>.rtf

Written from the file formats alone:
- text: four section lines ("[" text "]"), an empty line, then per row a
  line of blanks 9+3n (hex), 9+n (ASCII) or 11+4B (both) wide; at column 0
  "0x%06X=" or "%08u="; hex pairs "%02X" at 9+3i; ASCII characters at 9+i
  (hex+ASCII: 11+3B+i), "?" for values below 32 or from 128; lines end in LF.
- RTF: header, then per row a line of W = 9+3B / 10+B / 11+4B blanks of
  kind "information"; address "0x%06X  " or "%08u  " (10 characters);
  " %02X" at 9+3i (three columns of the byte's kind); ASCII at 10+i (or
  11+3B+i); runs of equal kind as "\\cfN " + escaped text, kind sent cf0,
  received cf1, information cf2; "\\par" LF after each line; trailer LF
  "\\par }".
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SENT, INFO, DIR_COLOUR = 0x01, 0x02, 0x04
WIDTH = 5
BYTES = (
    [(b, SENT) for b in b"AB{"]
    + [(0x0D, 0), (0x0A, 0), (0x5C, 0), (0xE9, 0), (0x00, 0)]
    + [(b, INFO) for b in b"Hi}"]
    + [(0xAD, INFO | DIR_COLOUR | SENT), (0x09, INFO | DIR_COLOUR)]
    + [(0x7F, SENT)]
)
HEADER = ["TRZ line analyzer", "Version 1.00 Build 0", None, str(WIDTH)]
FORMAT_TEXTS = ["Hex", "ASCII", "Hex and ASCII"]
FONT_ENTRY = r"{\f0\fmodern Courier\{x\};}}"
COLOURS = [(0x11, 0x22, 0x33), (0x44, 0x55, 0x66), (0x77, 0x88, 0x99)]  # sent, received, info
FONT_POINTS = 10


def rows():
    return [BYTES[i:i + WIDTH] for i in range(0, len(BYTES), WIDTH)]


def address(start, fmt, end):
    return ("0x%06X" % start if fmt == 0 else "%08u" % start) + end


def text_export(data_format, address_format):
    out = []
    header = list(HEADER)
    header[2] = FORMAT_TEXTS[data_format]
    for h in header:
        out.append("[" + h + "]")
    out.append("")
    start = 0
    for row in rows():
        n = len(row)
        width = {0: 9 + 3 * n, 1: 9 + n, 2: 11 + 4 * WIDTH}[data_format]
        line = [" "] * width
        line[0:9] = address(start, address_format, "=")
        for i, (b, _) in enumerate(row):
            ch = "?" if b < 32 or b >= 128 else chr(b)
            if data_format in (0, 2):
                line[9 + 3 * i:11 + 3 * i] = "%02X" % b
            if data_format == 1:
                line[9 + i] = ch
            if data_format == 2:
                line[11 + 3 * WIDTH + i] = ch
        out.append("".join(line))
        start += n
    return ("\n".join(out) + "\n").encode("latin-1")


def kind(attr):
    if attr & INFO and not attr & DIR_COLOUR:
        return 2
    return 1 if attr & SENT else 0


def escape(ch):
    c = ord(ch)
    # Every control character and the soft hyphen: a reader would break
    # or end the row at some, drop others.
    if c < 32 or c == 127 or c == 173:
        return "?"
    if ch in "\\{}":
        return "\\" + ch
    if c >= 128:
        return "\\'%02x" % c
    return ch


def rtf_export(data_format, address_format):
    out = "{\\rtf1\\ansi\\deff0\\deftab720\n{\\fonttbl" + FONT_ENTRY + "\n{\\colortbl"
    for r, g, b in COLOURS:
        out += "\\red%u\\green%u\\blue%u;" % (r, g, b)
    out += "}\n\\pard\\plain\\cf8\\f0\\fs%u " % (FONT_POINTS * 2)
    switch = {1: "\\cf0 ", 0: "\\cf1 ", 2: "\\cf2 "}
    start = 0
    for row in rows():
        width = {0: 9 + 3 * WIDTH, 1: 10 + WIDTH, 2: 11 + 4 * WIDTH}[data_format]
        line = [" "] * width
        kinds = [2] * width
        line[0:10] = address(start, address_format, "  ")
        for i, (b, attr) in enumerate(row):
            k = kind(attr)
            if data_format in (0, 2):
                line[9 + 3 * i:12 + 3 * i] = " %02X" % b
                kinds[9 + 3 * i:12 + 3 * i] = [k] * 3
            if data_format in (1, 2):
                at = 10 + i if data_format == 1 else 11 + 3 * WIDTH + i
                line[at] = chr(b)
                kinds[at] = k
        i = 0
        while i < width:
            j = i
            while j < width and kinds[j] == kinds[i]:
                j += 1
            out += switch[kinds[i]] + "".join(escape(c) for c in line[i:j])
            i = j
        out += "\\par\n"
        start += len(row)
    out += "\n\\par }"
    return out.encode("latin-1")


def main():
    for f in range(3):
        for a in range(2):
            with open(os.path.join(HERE, "text_f%d_a%d.txt" % (f, a)), "wb") as fh:
                fh.write(text_export(f, a))
            with open(os.path.join(HERE, "rtf_f%d_a%d.rtf" % (f, a)), "wb") as fh:
                fh.write(rtf_export(f, a))


if __name__ == "__main__":
    main()
