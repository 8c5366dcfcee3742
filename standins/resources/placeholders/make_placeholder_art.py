#!/usr/bin/env python3
"""Writes the placeholder pictures of the video panes (BACKIMAGE 11183 to 11560) and the
media-share background (10602): small flat pictures, each of a grey level of its own (its mark),
so a test can tell from a drawn or sent picture which one it was. The panes draw them stretched to
640 x 480 or 806 x 470, so their own size does not matter. Nothing is taken from elsewhere.

    make_placeholder_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

# Resource id and grey level of each placeholder, in the order of the session's buffers.
PLACEHOLDERS = [
    (11184, 0x20), (11183, 0x28), (11192, 0x30), (11188, 0x38), (11204, 0x40), (11196, 0x48),
    (11555, 0x50), (11557, 0x58), (11559, 0x60), (11186, 0x68), (11185, 0x70), (11194, 0x78),
    (11190, 0x80), (11208, 0x88), (11200, 0x90), (11556, 0x98), (11558, 0xA0), (11560, 0xA8),
]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for ident, level in PLACEHOLDERS:
        bmp(os.path.join(folder, "placeholder_%d.bmp" % ident), 32, 24, lambda x, y, v=level: (v, v, v))
    # The media-share background: a dark square with a light centre, on no colour of its own.
    bmp(os.path.join(folder, "mediashare_back.bmp"), 40, 30,
        lambda x, y: (0xC0, 0x40, 0x40) if 10 <= x < 30 and 8 <= y < 22 else (0x40, 0x40, 0xC0))


if __name__ == "__main__":
    main()
