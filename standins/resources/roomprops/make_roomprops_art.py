#!/usr/bin/env python3
"""Writes the pictures of the room property dialog and the phone book: the dialog's background,
the check box states, the phone book's kind strip (voice, video, hardware terminal, 17 x 17
each) and the add-number panel's close button. Every picture is drawn here.

    make_roomprops_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402


def framed(width, height, face, edge):
    return lambda x, y: edge if x in (0, width - 1) or y in (0, height - 1) else face


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    bmp(os.path.join(out, "back_property.bmp"), 400, 560, framed(400, 560, (0xF6, 0xF6, 0xF6), (0x70, 0x81, 0xA1)))
    kinds = [(0x4A, 0x9A, 0x5A), (0x4A, 0x78, 0xC8), (0x9A, 0x6A, 0x3A)]
    bmp(os.path.join(out, "phone_kinds.bmp"), 51, 17,
        lambda x, y: kinds[x // 17] if 2 <= x % 17 <= 14 and 2 <= y <= 14 else (0xFF, 0x00, 0xFF))
    for state, face in (("normal", (0xC8, 0xC8, 0xC8)), ("pressed", (0xA8, 0xA8, 0xA8)),
                        ("hover", (0xE0, 0xE0, 0xE0))):
        bmp(os.path.join(out, "panel_close_%s.bmp" % state), 16, 16, framed(16, 16, face, (0x60, 0x60, 0x60)))


if __name__ == "__main__":
    main()
