#!/usr/bin/env python3
"""Writes the pictures of the board's side windows: the floating tool palette's disabled
background and the images of its buttons that the annotation palette does not already give,
the figure picker's shapes and lines, and the e-book navigator's and page preview's buttons.
Nothing is taken from elsewhere: every picture is drawn here.

    make_boardtools_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

FACES = [(0xE8, 0xEE, 0xF4), (0xA8, 0xC0, 0xD8), (0xF8, 0xFC, 0xFF), (0xC8, 0xC8, 0xC8)]
FRAME = (0x70, 0x81, 0xA1)

# (images normal, pressed, hover, disabled (0 none)), size, mark colour.
BUTTONS = [
    # palette: page and browser buttons
    ((11484, 11485, 11487, 11486), 16, (0x20, 0x60, 0xC0)),
    ((11480, 11481, 11483, 11482), 16, (0x20, 0x60, 0xC0)),
    ((11530, 11531, 11533, 11532), 20, (0x20, 0xA0, 0x40)),
    ((11534, 11535, 11537, 11536), 20, (0xC0, 0x20, 0x20)),
    ((11538, 11539, 11541, 11540), 20, (0x20, 0xA0, 0xA0)),
    # palette: tools the annotation palette has no image of
    ((10811, 10812, 10814, 10813), 24, (0x60, 0x60, 0x60)),
    ((10799, 10800, 10802, 10801), 24, (0x20, 0xA0, 0x20)),
    ((10931, 10932, 10933, 10934), 24, (0xD0, 0x20, 0x20)),
    ((10831, 10832, 10833, 10834), 24, (0x10, 0x10, 0x10)),
    ((11395, 11396, 11397, 10864), 24, (0x40, 0x40, 0xC0)),
    ((10807, 10808, 10810, 10809), 24, (0x80, 0x40, 0x00)),
    ((10839, 10840, 10841, 10842), 24, (0xA0, 0x60, 0x20)),
    ((10835, 10836, 10837, 10838), 24, (0x40, 0x80, 0x80)),
    # palette: the pen colours
    ((10847, 10848, 10849, 0), 12, (0x00, 0xFF, 0x00)),
    ((10850, 10851, 10852, 0), 12, (0x00, 0x00, 0xFF)),
    ((10853, 10854, 10855, 0), 12, (0xFF, 0x00, 0x00)),
    ((10856, 10857, 10858, 0), 12, (0x00, 0x00, 0x00)),
    ((11527, 11528, 11529, 0), 12, (0xFF, 0xFF, 0xFF)),
    # figure picker: six shapes and the horizontal line
    ((11371, 11372, 11373, 0), 26, (0x20, 0x20, 0x80)),
    ((11374, 11375, 11376, 0), 26, (0x20, 0x80, 0x20)),
    ((11377, 11378, 11379, 0), 26, (0x80, 0x20, 0x20)),
    ((11380, 11381, 11382, 0), 26, (0x40, 0x40, 0xC0)),
    ((11383, 11384, 11385, 0), 26, (0x40, 0xC0, 0x40)),
    ((11386, 11387, 11388, 0), 26, (0xC0, 0x40, 0x40)),
    ((11521, 11523, 11525, 11524), 26, (0x30, 0x30, 0x30)),
    # e-book navigator: first, go, next, previous
    ((11046, 11047, 11049, 11048), 20, (0x20, 0x40, 0xA0)),
    ((11041, 11042, 11044, 11043), 20, (0x20, 0xA0, 0x40)),
    ((11037, 11038, 11040, 11039), 20, (0x20, 0x60, 0xC0)),
    ((11033, 11034, 11036, 11035), 20, (0x20, 0x60, 0xC0)),
    # page preview: forward, backward
    ((11013, 11014, 11016, 11015), 24, (0x20, 0x60, 0xC0)),
    ((11009, 11010, 11012, 11011), 24, (0x20, 0x60, 0xC0)),
]


def button(path, size, face, mark):
    def pixel(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return FRAME
        if size // 3 <= x < size - size // 3 and size // 3 <= y < size - size // 3:
            return mark
        return face
    bmp(path, size, size, pixel)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for ids, size, mark in BUTTONS:
        for image_id, face in zip(ids, FACES):
            if image_id:
                button(os.path.join(out, "bt%d.bmp" % image_id), size, face, mark)
    # The palette's disabled background: the shape of the annotation palette's, in grey.
    def back(x, y):
        if y < 22 or x in (0, 39) or y == 206:
            return (0xB8, 0xB8, 0xB8)
        return (0xF4, 0xF4, 0xF4)
    bmp(os.path.join(out, "back_DrawTool_Disable.bmp"), 40, 207, back)


if __name__ == "__main__":
    main()
