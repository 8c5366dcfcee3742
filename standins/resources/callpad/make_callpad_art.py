#!/usr/bin/env python3
"""Writes the pictures of the dial pad: its body, its key, call, hang-up, backspace, tab and
add-number buttons (normal, pressed, hover, disabled). Every picture is drawn here.

    make_callpad_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

STATES = {"normal": 0, "pressed": -0x20, "hover": 0x18, "disabled": None}

# name: (width, height, colour)
BUTTONS = {
    "pad_key": (77, 51, (0xE4, 0xEA, 0xF2)),
    "pad_voice": (120, 40, (0x4A, 0x9A, 0x5A)),
    "pad_video": (120, 40, (0x4A, 0x78, 0xC8)),
    "pad_hangup": (245, 40, (0xC8, 0x48, 0x48)),
    "pad_back": (40, 40, (0xC8, 0xC8, 0xC8)),
    "pad_tab": (77, 36, (0xB4, 0xC9, 0xE6)),
    "pad_add": (120, 40, (0xC8, 0xC8, 0xC8)),
}


def shade(colour, delta):
    if delta is None:
        return (0xD0, 0xD0, 0xD0)
    return tuple(max(0, min(255, c + delta)) for c in colour)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (width, height, colour) in BUTTONS.items():
        for state, delta in STATES.items():
            face = shade(colour, delta)
            edge = tuple(max(0, c - 0x40) for c in face)
            bmp(os.path.join(out, "%s_%s.bmp" % (name, state)), width, height,
                lambda x, y, f=face, e=edge, w=width, h=height: e if x in (0, w - 1) or y in (0, h - 1) else f)

    def body(x, y, w=259, h=390):
        if x in (0, w - 1) or y == h - 1:
            return (0x70, 0x81, 0xA1)
        return (0xF0, 0xF4, 0xFA)
    bmp(os.path.join(out, "back_HTerminal.bmp"), 259, 390, body)


if __name__ == "__main__":
    main()
