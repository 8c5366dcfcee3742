#!/usr/bin/env python3
"""Writes the pictures of the board's page list: the image strip of the folder tree (16 x 16
images side by side, each a flat colour of its own with a dark frame, so a test can tell which
one an item shows; image 12 the open folder, 13 the closed one, 8 the whiteboard page, 15 a
slide-show page) and the panel's delete and show/hide buttons.

    make_tree_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

IMAGES = 16


def image_colour(index):
    if index == 12:  # open folder
        return (0xF0, 0xD0, 0x60)
    if index == 13:  # closed folder
        return (0xC0, 0xA0, 0x40)
    return (0x40 + 12 * index, 0x80 + 7 * index, 0xF0 - 9 * index)


BUTTONS = {
    "agenda_delete": (16, 16, (0xE0, 0x90, 0x90)),
    "agenda_delete_sel": (16, 16, (0xC0, 0x70, 0x70)),
    "agenda_delete_hover": (16, 16, (0xF0, 0xA0, 0xA0)),
    "agenda_shown": (16, 16, (0x90, 0xC0, 0xE0)),
    "agenda_shown_sel": (16, 16, (0x70, 0xA0, 0xC0)),
    "agenda_shown_hover": (16, 16, (0xA0, 0xD0, 0xF0)),
    "agenda_hidden": (16, 16, (0xE0, 0xC0, 0x90)),
    "agenda_hidden_sel": (16, 16, (0xC0, 0xA0, 0x70)),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def strip(x, y):
        index = x // 16
        if x % 16 in (0, 15) or y in (0, 15):
            return (0x10, 0x10, 0x10)
        return image_colour(index)
    bmp(os.path.join(out, "agenda_images.bmp"), 16 * IMAGES, 16, strip)
    for name, (width, height, colour) in BUTTONS.items():
        bmp(os.path.join(out, name + ".bmp"), width, height, lambda x, y, c=colour: c)


if __name__ == "__main__":
    main()
