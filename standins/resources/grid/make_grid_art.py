#!/usr/bin/env python3
"""Writes the pictures of the video grid's title strip buttons: flat framed 16 x 16 squares,
one colour per button and a lighter or darker one per state.

    make_grid_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp, framed  # noqa: E402

BUTTONS = {
    "title_presentation": (0x50, 0x70, 0xA0),
    "title_minimize": (0x60, 0x80, 0x60),
    "title_maximize": (0x70, 0x60, 0x90),
    "title_restore": (0x90, 0x70, 0x50),
}
STATES = {"normal": 0, "pressed": -0x20, "hover": 0x20}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, colour in BUTTONS.items():
        for state, shift in STATES.items():
            shade = tuple(min(255, max(0, c + shift)) for c in colour)
            border = tuple(max(0, c - 0x30) for c in shade)
            bmp(os.path.join(out, f"{name}_{state}.bmp"), 16, 16, framed(16, 16, shade, border))
        grey = (0xA0, 0xA0, 0xA0)
        bmp(os.path.join(out, f"{name}_disabled.bmp"), 16, 16, framed(16, 16, grey, (0x70, 0x70, 0x70)))
    # The visible-count button: one colour per count (1 to 10) and one for the automatic count.
    counts = {str(n): (0x20 + 0x12 * n, 0xB0 - 0x08 * n, 0x40 + 0x0C * n) for n in range(1, 11)}
    counts["auto"] = (0x80, 0x80, 0x30)
    for name, colour in counts.items():
        for state, shift in STATES.items():
            shade = tuple(min(255, max(0, c + shift)) for c in colour)
            border = tuple(max(0, c - 0x30) for c in shade)
            bmp(os.path.join(out, f"count_{name}_{state}.bmp"), 16, 16, framed(16, 16, shade, border))


if __name__ == "__main__":
    main()
