#!/usr/bin/python3
"""Draws the analyzer's toolbar "Standard" and the workspace bar's tab
pictures into two PNG strips.

    /usr/bin/python3 tools/ui-pictures/make_toolbar.py analyzer/ui/resources

Sixteen images side by side, each drawn for 16 by 15 pixels and kept at
twice that size (32 by 30), in the toolbar's image order: new, open, save,
cut, copy, paste, print, help, connect, send, send repeatedly, run through
filter, terminal mode, terminal mode not available, connected, clear.
The tab strip (workspace_tabs.png) holds seven images of 16 by 16 kept at
32 by 32, one per tab: Messages, Status/Errors, Options, Control, Display,
Plugins, Info.
Standard library only; shapes come from make_pictures.py.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import Canvas  # noqa: E402

W, H = 32, 30
INK = (50, 55, 65, 255)
PAPER = (250, 250, 250, 255)
PAPER_EDGE = (120, 125, 135, 255)
FOLDER = (232, 180, 60, 255)
FOLDER_DARK = (190, 135, 30, 255)
BLUE = (45, 105, 200, 255)
DARK_BLUE = (25, 65, 140, 255)
GREEN = (40, 160, 70, 255)
RED = (210, 45, 45, 255)
GREY = (150, 150, 155, 255)
LIGHT_GREY = (205, 205, 210, 255)
SCREEN = (30, 35, 45, 255)
TEXT_GREEN = (90, 230, 110, 255)
SILVER = (170, 175, 185, 255)


def page(c, x, x0, y0, x1, y1, fold=6):
    c.polygon([(x + x0, y0), (x + x1 - fold, y0), (x + x1, y0 + fold), (x + x1, y1), (x + x0, y1)], PAPER_EDGE)
    c.polygon([(x + x0 + 1.5, y0 + 1.5), (x + x1 - fold - 0.5, y0 + 1.5), (x + x1 - 1.5, y0 + fold + 0.5),
               (x + x1 - 1.5, y1 - 1.5), (x + x0 + 1.5, y1 - 1.5)], PAPER)
    c.polygon([(x + x1 - fold, y0), (x + x1 - fold, y0 + fold), (x + x1, y0 + fold)], LIGHT_GREY)


def text_lines(c, x, x0, x1, ys, colour=GREY):
    for y in ys:
        c.rect(x + x0, y, x + x1, y + 1.6, colour)


def new(c, x):
    page(c, x, 7, 2, 25, 28)
    c.circle(x + 23, 23, 5.5, GREEN)
    c.rect(x + 22, 19.5, x + 24, 26.5, PAPER)
    c.rect(x + 19.5, 22, x + 26.5, 24, PAPER)


def open_(c, x):
    c.rect(x + 3, 6, x + 13, 11, FOLDER_DARK, 1.5)
    c.rect(x + 3, 9, x + 27, 26, FOLDER_DARK, 1.5)
    c.polygon([(x + 8, 13), (x + 30, 13), (x + 26, 26), (x + 3, 26)], FOLDER)


def save(c, x):
    c.rect(x + 4, 3, x + 28, 27, DARK_BLUE, 2)
    c.rect(x + 9, 3, x + 23, 11, LIGHT_GREY)
    c.rect(x + 18, 4.5, x + 21, 9.5, DARK_BLUE)
    c.rect(x + 8, 15, x + 24, 27, PAPER)
    text_lines(c, x, 10, 22, (18, 21.5))


def cut(c, x):
    c.line([(x + 10, 3), (x + 20, 19)], 2.4, SILVER)
    c.line([(x + 22, 3), (x + 12, 19)], 2.4, SILVER)
    c.ring(x + 10, 23, 4, 2.6, RED)
    c.ring(x + 22, 23, 4, 2.6, RED)


def copy(c, x):
    page(c, x, 3, 2, 19, 22, 5)
    text_lines(c, x, 6, 14, (9, 13, 17))
    page(c, x, 13, 8, 29, 28, 5)
    text_lines(c, x, 16, 26, (15, 19, 23), BLUE)


def paste(c, x):
    c.rect(x + 4, 4, x + 22, 27, FOLDER_DARK, 2)
    c.rect(x + 9, 2, x + 17, 7, SILVER, 1.5)
    page(c, x, 13, 10, 29, 29, 5)
    text_lines(c, x, 16, 26, (17, 21, 25), BLUE)


def print_(c, x):
    c.rect(x + 9, 2, x + 23, 12, PAPER_EDGE)
    c.rect(x + 10.5, 3.5, x + 21.5, 12, PAPER)
    c.rect(x + 3, 11, x + 29, 23, SILVER, 2.5)
    c.rect(x + 3, 11, x + 29, 13.5, GREY, 1)
    c.circle(x + 25, 16, 1.5, GREEN)
    c.rect(x + 9, 19, x + 23, 28, PAPER_EDGE)
    c.rect(x + 10.5, 19, x + 21.5, 26.5, PAPER)
    text_lines(c, x, 12, 20, (21.5, 24))


def help_(c, x):
    c.circle(x + 16, 15, 12, BLUE)
    c.arc(x + 16, 11, 4.5, 3, -60, 200, PAPER)
    c.line([(x + 18.2, 14.8), (x + 16, 17), (x + 16, 19)], 3, PAPER)
    c.circle(x + 16, 23.5, 1.8, PAPER)


def plug(c, x, joined):
    # A cable from each side; their connectors meet when the line is up.
    gap = 0 if joined else 5
    body = GREEN if joined else GREY
    c.line([(x + 1, 20), (x + 6, 20), (x + 8, 15)], 2.4, INK)
    c.rect(x + 7, 9, x + 15 - gap / 2, 21, body, 2)
    c.rect(x + 15 - gap / 2, 11, x + 17 - gap / 2, 13, SILVER)
    c.rect(x + 15 - gap / 2, 17, x + 17 - gap / 2, 19, SILVER)
    c.rect(x + 17 + gap / 2, 9, x + 25, 21, body, 2)
    c.line([(x + 24, 15), (x + 26, 10), (x + 31, 10)], 2.4, INK)


def connect(c, x):
    plug(c, x, False)


def connected(c, x):
    plug(c, x, True)


def line_arrow(c, x, y, colour):
    c.line([(x + 4, y), (x + 21, y)], 3.2, colour)
    c.polygon([(x + 19, y - 6.5), (x + 28, y), (x + 19, y + 6.5)], colour)


def send(c, x):
    c.rect(x + 2, 24, x + 30, 26.5, INK)
    line_arrow(c, x, 13, BLUE)


def send_repeatedly(c, x):
    c.arc(x + 16, 15, 10, 3.2, 20, 180, BLUE)
    c.polygon([(x + 20, 6), (x + 28, 11), (x + 26.5, 2)], BLUE)
    c.arc(x + 16, 15, 10, 3.2, -180, -20, DARK_BLUE)
    c.polygon([(x + 12, 24), (x + 4, 19), (x + 5.5, 28)], DARK_BLUE)


def run_filter(c, x):
    c.polygon([(x + 3, 4), (x + 29, 4), (x + 19, 16), (x + 19, 27), (x + 13, 24), (x + 13, 16)], BLUE)
    c.polygon([(x + 7, 6.5), (x + 25, 6.5), (x + 22.5, 9.5), (x + 9.5, 9.5)], (150, 190, 240, 255))


def terminal(c, x, available):
    frame = INK if available else GREY
    c.rect(x + 2, 3, x + 30, 25, frame, 2.5)
    c.rect(x + 4.5, 5.5, x + 27.5, 22.5, SCREEN if available else LIGHT_GREY)
    ink = TEXT_GREEN if available else GREY
    c.line([(x + 8, 9), (x + 12.5, 13), (x + 8, 17)], 2.2, ink)
    c.rect(x + 15, 16, x + 23, 18, ink)
    c.rect(x + 11, 25, x + 21, 28, frame)


def terminal_on(c, x):
    terminal(c, x, True)


def terminal_off(c, x):
    terminal(c, x, False)


def clear(c, x):
    page(c, x, 5, 2, 23, 28)
    text_lines(c, x, 8, 19, (9, 13, 17))
    c.line([(x + 17, 15), (x + 29, 27)], 3.4, RED)
    c.line([(x + 29, 15), (x + 17, 27)], 3.4, RED)


IMAGES = [new, open_, save, cut, copy, paste, print_, help_, connect, send, send_repeatedly, run_filter,
          terminal_on, terminal_off, connected, clear]


TW = 32  # a tab picture, 16 by 16 kept at twice that size
YELLOW = (240, 190, 40, 255)
WHITE = (255, 255, 255, 255)


def tab_messages(c, x):
    c.rect(x + 3, 7, x + 29, 25, DARK_BLUE, 2)
    c.rect(x + 5, 9, x + 27, 23, PAPER, 1)
    c.line([(x + 5.5, 9.5), (x + 16, 17), (x + 26.5, 9.5)], 2.2, DARK_BLUE)


def tab_status(c, x):
    c.polygon([(x + 16, 3), (x + 30, 28), (x + 2, 28)], YELLOW)
    c.rect(x + 14.6, 10, x + 17.4, 20, INK)
    c.circle(x + 16, 24, 1.8, INK)


def tab_options(c, x):
    for i, (y, knob) in enumerate(((8, 20), (16, 10), (24, 17))):
        c.rect(x + 4, y - 1, x + 28, y + 1, GREY)
        c.circle(x + knob, y, 3.4, BLUE if i != 1 else DARK_BLUE)


def tab_control(c, x):
    for y, on in ((9, True), (22, False)):
        c.rect(x + 4, y - 5, x + 28, y + 5, GREEN if on else LIGHT_GREY, 5)
        c.circle(x + (22 if on else 10), y, 3.6, WHITE)


def tab_display(c, x):
    c.rect(x + 2, 4, x + 30, 24, INK, 2.5)
    c.rect(x + 4.5, 6.5, x + 27.5, 21.5, (180, 210, 245, 255))
    text_lines(c, x, 7, 24, (10, 14, 18), DARK_BLUE)
    c.rect(x + 11, 25, x + 21, 28, INK)


def tab_plugins(c, x):
    c.rect(x + 5, 10, x + 23, 28, GREEN, 2)
    c.circle(x + 14, 9, 4, GREEN)
    c.circle(x + 24, 19, 4, GREEN)
    c.circle(x + 14, 19, 2.5, (25, 110, 50, 255))


def tab_info(c, x):
    c.circle(x + 16, 16, 13, BLUE)
    c.circle(x + 16, 9.5, 2.2, WHITE)
    c.rect(x + 14.2, 13, x + 17.8, 24.5, WHITE)


TAB_IMAGES = [tab_messages, tab_status, tab_options, tab_control, tab_display, tab_plugins, tab_info]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    canvas = Canvas(W * len(IMAGES), H)
    for i, draw in enumerate(IMAGES):
        draw(canvas, i * W)
    with open(os.path.join(out, "toolbar_standard.png"), "wb") as f:
        f.write(canvas.png())
    tabs = Canvas(TW * len(TAB_IMAGES), TW)
    for i, draw in enumerate(TAB_IMAGES):
        draw(tabs, i * TW)
    with open(os.path.join(out, "workspace_tabs.png"), "wb") as f:
        f.write(tabs.png())
    with open(os.path.join(out, "toolbar.qrc"), "w") as f:
        f.write("<RCC>\n  <qresource prefix=\"/trz\">\n    <file>toolbar_standard.png</file>\n"
                "    <file>workspace_tabs.png</file>\n  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
