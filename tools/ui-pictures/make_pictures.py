#!/usr/bin/python3
"""Draws the controller manager's pictures into PNG files.

    /usr/bin/python3 tools/ui-pictures/make_pictures.py manager/ui/resources

Standard library only: each picture is a few filled shapes, drawn at four
times its size and averaged down so that the edges are smooth.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * (w * SS) for _ in range(h * SS)]

    def _fill(self, inside, colour, box=None):
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for sy in range(max(0, int(y0 * SS)), min(self.h * SS, int(math.ceil(y1 * SS)))):
            y = (sy + 0.5) / SS
            row = self.px[sy]
            for sx in range(max(0, int(x0 * SS)), min(self.w * SS, int(math.ceil(x1 * SS)))):
                if inside((sx + 0.5) / SS, y):
                    row[sx] = over(colour, row[sx])

    def circle(self, cx, cy, r, colour):
        self._fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, colour):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            return r - width / 2 <= d <= r + width / 2
        self._fill(inside, colour, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self._fill(inside, colour, (x0, y0, x1, y1))

    def line(self, points, width, colour):
        half = width / 2
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            def inside(x, y, ax=ax, ay=ay, bx=bx, by=by):
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
                return math.hypot(x - ax - t * dx, y - ay - t * dy) <= half
            self._fill(inside, colour, (min(ax, bx) - half, min(ay, by) - half,
                                        max(ax, bx) + half, max(ay, by) + half))

    def polygon(self, points, colour):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def arc(self, cx, cy, r, width, start_deg, end_deg, colour):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > width / 2:
                return False
            a = math.degrees(math.atan2(cy - y, x - cx))
            return start_deg <= a <= end_deg
        self._fill(inside, colour, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def png(self):
        raw = bytearray()
        n = SS * SS
        for y in range(self.h):
            raw.append(0)
            rows = self.px[y * SS:(y + 1) * SS]
            for x in range(self.w):
                r = g = b = a = 0
                for row in rows:
                    for p in row[x * SS:(x + 1) * SS]:
                        r += p[0] * p[3]
                        g += p[1] * p[3]
                        b += p[2] * p[3]
                        a += p[3]
                if a:
                    raw += bytes((r // a, g // a, b // a, a // n))
                else:
                    raw += b"\0\0\0\0"

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def over(top, bottom):
    ta = top[3] / 255
    ba = bottom[3] / 255
    a = ta + ba * (1 - ta)
    if a == 0:
        return (0, 0, 0, 0)
    mix = [int(round((top[i] * ta + bottom[i] * ba * (1 - ta)) / a)) for i in range(3)]
    return (mix[0], mix[1], mix[2], int(round(a * 255)))


WHITE = (255, 255, 255, 255)
GREEN = (46, 160, 67, 255)
LIGHT_GREEN = (120, 200, 120, 255)
RED = (200, 40, 40, 255)
DARK_RED = (150, 20, 20, 255)
BLUE = (40, 100, 200, 255)
AMBER = (230, 160, 20, 255)
GREY = (128, 128, 128, 255)
LIGHT_GREY = (200, 200, 200, 255)
DARK = (60, 60, 60, 255)
TEAL = (20, 130, 140, 255)


# Symbols drawn in white on a 32 x 32 tile; (x, y) from the top left.
def sym_drop(c, s=1.0, ox=0, oy=0):
    c.polygon([(ox + 16 * s, oy + 6 * s), (ox + 10 * s, oy + 17 * s), (ox + 22 * s, oy + 17 * s)], WHITE)
    c.circle(ox + 16 * s, oy + 19 * s, 6 * s, WHITE)


def sym_bar(c, s=1.0, ox=0, oy=0):
    c.rect(ox + 7 * s, oy + 13.5 * s, ox + 25 * s, oy + 18.5 * s, WHITE, 1.5 * s)


def sym_ring(c, s=1.0, ox=0, oy=0):
    c.ring(ox + 16 * s, oy + 16 * s, 7 * s, 3.5 * s, WHITE)


def sym_play(c, s=1.0, ox=0, oy=0):
    c.polygon([(ox + 11 * s, oy + 8 * s), (ox + 24 * s, oy + 16 * s), (ox + 11 * s, oy + 24 * s)], WHITE)


def sym_hourglass(c, s=1.0, ox=0, oy=0):
    c.polygon([(ox + 9 * s, oy + 7 * s), (ox + 23 * s, oy + 7 * s), (ox + 16 * s, oy + 16 * s)], WHITE)
    c.polygon([(ox + 16 * s, oy + 16 * s), (ox + 23 * s, oy + 25 * s), (ox + 9 * s, oy + 25 * s)], WHITE)


def sym_cross(c, s=1.0, ox=0, oy=0, colour=WHITE):
    c.line([(ox + 9 * s, oy + 9 * s), (ox + 23 * s, oy + 23 * s)], 4 * s, colour)
    c.line([(ox + 23 * s, oy + 9 * s), (ox + 9 * s, oy + 23 * s)], 4 * s, colour)


def sym_check(c, s=1.0, ox=0, oy=0, colour=WHITE):
    c.line([(ox + 8 * s, oy + 16 * s), (ox + 14 * s, oy + 22 * s), (ox + 24 * s, oy + 9 * s)], 4 * s, colour)


def sym_padlock(c, s=1.0, ox=0, oy=0, colour=WHITE):
    c.arc(ox + 16 * s, oy + 13 * s, 5.5 * s, 3 * s, 0, 180, colour)
    c.rect(ox + 9 * s, oy + 12 * s, ox + 12 * s, oy + 15 * s, colour)
    c.rect(ox + 20 * s, oy + 12 * s, ox + 23 * s, oy + 15 * s, colour)
    c.rect(ox + 8 * s, oy + 15 * s, ox + 24 * s, oy + 26 * s, colour, 2 * s)


def sym_question(c, s=1.0, ox=0, oy=0, colour=WHITE):
    c.arc(ox + 16 * s, oy + 12 * s, 5 * s, 3.5 * s, -90, 200, colour)
    c.line([(ox + 16 * s, oy + 17 * s), (ox + 16 * s, oy + 20 * s)], 3.5 * s, colour)
    c.circle(ox + 16 * s, oy + 25 * s, 2.2 * s, colour)


def sym_waves(c, s=1.0, ox=0, oy=0, colour=WHITE):
    c.circle(ox + 16 * s, oy + 24 * s, 2.5 * s, colour)
    for r in (7, 12):
        c.arc(ox + 16 * s, oy + 24 * s, r * s, 3 * s, 45, 135, colour)


def tile(colour, symbol, round_tile=False):
    c = Canvas(32, 32)
    if round_tile:
        c.circle(16, 16, 15, colour)
    else:
        c.rect(1, 1, 31, 31, colour, 5)
    symbol(c)
    return c


def tag_tile(colour, symbol):
    """The identifier's pictures: a small tag shape with a hole."""
    c = Canvas(24, 16)
    c.polygon([(1, 1), (17, 1), (23, 8), (17, 15), (1, 15)], colour)
    c.circle(18, 8, 1.6, WHITE)
    symbol(c, s=0.42, ox=1.5, oy=1.3)
    return c


def empty_tile():
    c = Canvas(32, 32)
    for i in range(0, 28, 6):
        c.line([(2 + i, 2), (min(2 + i + 3, 30), 2)], 1.2, LIGHT_GREY)
        c.line([(2 + i, 30), (min(2 + i + 3, 30), 30)], 1.2, LIGHT_GREY)
        c.line([(2, 2 + i), (2, min(2 + i + 3, 30))], 1.2, LIGHT_GREY)
        c.line([(30, 2 + i), (30, min(2 + i + 3, 30))], 1.2, LIGHT_GREY)
    return c


def level_picture(level):
    """Level 0..15 as a meter of five bars that fill from the left."""
    c = Canvas(32, 24)
    colour = RED if level < 5 else AMBER if level < 10 else GREEN
    filled = level / 15 * 5
    for i in range(5):
        x0 = 2 + i * 6
        top = 20 - (i + 1) * 3.6
        c.rect(x0, top, x0 + 4.5, 22, LIGHT_GREY, 0.8)
        part = max(0.0, min(1.0, filled - i))
        if part > 0:
            c.rect(x0, top, x0 + 4.5 * part, 22, colour, 0.8)
    return c


def stage_picture(kind):
    c = Canvas(24, 24)
    if kind == "neutral":
        c.ring(12, 12, 9, 2.5, GREY)
    elif kind == "failed":
        c.circle(12, 12, 11, RED)
        sym_cross(c, s=0.75)
    else:
        c.circle(12, 12, 11, GREEN)
        sym_check(c, s=0.75)
    return c


def pictures():
    yield "abastecendo", tile(GREEN, sym_drop)
    yield "bloqueada", tile(RED, sym_bar)
    yield "livre", tile(LIGHT_GREEN, sym_ring)
    yield "pronta", tile(BLUE, sym_play)
    yield "espera", tile(AMBER, sym_hourglass)
    yield "falha", tile(DARK, lambda c: sym_cross(c, colour=(255, 90, 90, 255)))
    yield "concluiu", tile(TEAL, sym_check)
    yield "tag_abastecendo", tag_tile(GREEN, sym_drop)
    yield "tag_bloqueada", tag_tile(RED, sym_bar)
    yield "tag_concluiu", tag_tile(TEAL, sym_check)
    yield "tag_livre", tag_tile(LIGHT_GREEN, sym_ring)
    yield "tag_espera", tag_tile(AMBER, sym_hourglass)
    yield "diag_v", tile(GREEN, sym_check)
    yield "diag_x", tile(RED, sym_cross)
    yield "diag_won", tile(GREEN, sym_waves)
    yield "diag_woff", tile(GREY, lambda c: (sym_waves(c), c.line([(7, 7), (25, 25)], 3, DARK_RED)))
    yield "vazio", empty_tile()
    yield "cadeado", tile(AMBER, sym_padlock)
    yield "interrogacao", tile(BLUE, sym_question)
    yield "sensor_v", tile(GREEN, sym_check, round_tile=True)
    yield "sensor_x", tile(RED, sym_cross, round_tile=True)
    yield "sensor_cadeado", tile(AMBER, sym_padlock, round_tile=True)
    yield "sensor_interrogacao", tile(BLUE, sym_question, round_tile=True)
    for level in range(16):
        yield "wifi_%d" % level, level_picture(level)
    for kind in ("neutral", "failed", "done"):
        yield "etapa_" + kind, stage_picture(kind)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    names = []
    for name, canvas in pictures():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(canvas.png())
        names.append(name)
    with open(os.path.join(out, "pictures.qrc"), "w") as f:
        f.write("<RCC>\n  <qresource prefix=\"/dvq\">\n")
        for name in names:
            f.write("    <file>%s.png</file>\n" % name)
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
