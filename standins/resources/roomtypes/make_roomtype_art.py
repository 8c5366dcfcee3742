#!/usr/bin/env python3
"""Writes the room types' pictures of the room-type picker and the bar's room-type list: one 80 x 65
picture per room type and state (normal, hover, selected), showing the type's video panes as a
grid of small cells on a background of the state's colour.

    make_roomtype_art.py OUTPUT_FOLDER
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

WIDTH, HEIGHT = 80, 65
STATES = {"normal": (0x3C, 0x50, 0x6E), "hover": (0x50, 0x78, 0xB4), "selected": (0x1E, 0x32, 0x50)}
# picture id: (video panes shown, state)
PICTURES = {
    10360: (4, "normal"),
    10361: (4, "selected"),
    10362: (9, "normal"),
    10363: (9, "selected"),
    10364: (16, "normal"),
    10365: (16, "selected"),
    10366: (43, "normal"),
    10367: (43, "selected"),
    10368: (0, "normal"),
    10369: (0, "selected"),
    10370: (2, "normal"),
    10371: (2, "selected"),
    10487: (5, "normal"),
    10488: (5, "hover"),
    10489: (5, "selected"),
    10490: (7, "normal"),
    10491: (7, "hover"),
    10492: (7, "selected"),
    10587: (2, "normal"),
    10588: (2, "selected"),
    10589: (1, "normal"),
    10590: (1, "selected"),
    10732: (2, "normal"),
    10733: (2, "selected"),
    10973: (6, "normal"),
    10974: (6, "selected"),
    10975: (10, "normal"),
    10976: (10, "selected"),
    10977: (13, "normal"),
    10978: (13, "selected"),
    10979: (25, "normal"),
    10980: (25, "selected"),
    10981: (30, "normal"),
    10982: (30, "selected"),
    10983: (36, "normal"),
    10984: (36, "selected"),
    11173: (3, "selected"),
    11174: (3, "normal"),
    11279: (10, "selected"),
    11280: (2, "normal"),
    11281: (2, "selected"),
    11282: (10, "normal"),
    11283: (1, "selected"),
    11284: (1, "normal"),
    11285: (10, "selected"),
    11286: (10, "normal"),
    11320: (1, "hover"),
    11321: (2, "hover"),
    11322: (4, "hover"),
    11323: (6, "hover"),
    11324: (9, "hover"),
    11325: (10, "hover"),
    11326: (13, "hover"),
    11327: (16, "hover"),
    11328: (25, "hover"),
    11329: (30, "hover"),
    11330: (36, "hover"),
    11331: (43, "hover"),
    11332: (2, "hover"),
    11333: (0, "hover"),
    11334: (2, "hover"),
    11335: (1, "hover"),
    11336: (2, "hover"),
    11337: (10, "hover"),
    11338: (10, "hover"),
    11347: (19, "normal"),
    11348: (19, "selected"),
    11349: (22, "normal"),
    11350: (22, "selected"),
    11351: (19, "hover"),
    11352: (22, "hover"),
    11413: (3, "hover"),
    11542: (33, "normal"),
    11543: (33, "selected"),
    11544: (33, "hover"),
    11545: (46, "normal"),
    11546: (46, "selected"),
    11547: (46, "hover"),
    11548: (49, "normal"),
    11549: (49, "selected"),
    11550: (49, "hover"),
}


def picture(panes, background):
    columns = max(1, math.ceil(math.sqrt(panes))) if panes else 1
    rows = max(1, math.ceil(panes / columns)) if panes else 1
    cell_w = (WIDTH - 8) // columns
    cell_h = (HEIGHT - 8) // rows

    def pixel(x, y):
        if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
            return (0x10, 0x10, 0x10)
        if not panes:
            # a document room: one page
            return (0xF0, 0xF0, 0xF0) if 20 <= x < 60 and 8 <= y < 57 else background
        cx, cy = (x - 4) // cell_w, (y - 4) // cell_h
        inside = 0 <= cx < columns and 0 <= cy < rows and cy * columns + cx < panes
        if inside and (x - 4) % cell_w not in (0, cell_w - 1) and (y - 4) % cell_h not in (0, cell_h - 1):
            return (0xD0, 0xDC, 0xE8)
        return background
    return pixel


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for ident, (panes, state) in PICTURES.items():
        bmp(os.path.join(out, "roomtype_%d.bmp" % ident), WIDTH, HEIGHT, picture(panes, STATES[state]))


if __name__ == "__main__":
    main()
