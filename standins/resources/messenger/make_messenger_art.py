#!/usr/bin/env python3
"""Writes the pictures of the one-to-one message window: its save, send-file and invite buttons
(normal, pressed, hover, disabled), the three pieces of its title bar and the background of the
transfer bar that shares the button row. Every picture is drawn here.

    make_messenger_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp, framed  # noqa: E402

STATES = {"normal": 0, "pressed": -0x20, "hover": 0x18, "disabled": None}

# name: colour of the button's mark; every button is 75 x 49
BUTTONS = {
    "msg_save": (0x3C, 0x6E, 0xB4),
    "msg_file": (0x3C, 0x96, 0x5A),
    "msg_invite": (0xC8, 0x82, 0x32),
}
WIDTH, HEIGHT = 75, 49


def shade(colour, delta):
    if delta is None:
        return (0xB0, 0xB0, 0xB0)
    return tuple(max(0, min(255, c + delta)) for c in colour)


def button(mark):
    base = framed(WIDTH, HEIGHT, (0xE1, 0xEF, 0xF8), (0xA4, 0xB9, 0xD6))
    return lambda x, y: mark if 26 <= x < 49 and 10 <= y < 30 else base(x, y)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, colour in BUTTONS.items():
        for state, delta in STATES.items():
            bmp(os.path.join(out, "%s_%s.bmp" % (name, state)), WIDTH, HEIGHT, button(shade(colour, delta)))
    # The title bar: a rounded-off left piece, a middle piece stretched to the width, a right piece.
    top = (0x5A, 0x7D, 0xB0)
    band = (0x7A, 0x9C, 0xCC)

    def title(edge_column):
        return lambda x, y: top if y == 0 or x == edge_column else band
    bmp(os.path.join(out, "Mback_top1.bmp"), 40, 23, title(0))
    bmp(os.path.join(out, "Mback_top2.bmp"), 8, 23, title(-1))
    bmp(os.path.join(out, "Mback_top3.bmp"), 40, 23, title(39))
    bmp(os.path.join(out, "back_FSendbarDlg.bmp"), 100, 49,
        lambda x, y: (0xA4, 0xB9, 0xD6) if y in (0, 48) else (0xEC, 0xF3, 0xFA))


if __name__ == "__main__":
    main()
