#!/usr/bin/env python3
"""Writes the pictures of the screen annotation palette: its background, the four images of each
tool button, the width menu's item bitmaps, the pen and eraser cursors and the palette's icon.
Nothing is taken from elsewhere: every picture is drawn here.

    make_drawtool_art.py OUTPUT_FOLDER
"""
import os
import struct
import sys

# The BMP and cursor writers are the stand-in skin's own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp, cursor  # noqa: E402

BUTTON = 28
# Tool button image ids in the order normal, pressed or checked, hover, disabled, with a mark
# colour telling the tools apart.
TOOLS = {
    "pen": ((10819, 10820, 10821, 10822), (0xD0, 0x20, 0x20)),
    "highlighter": ((10827, 10828, 10829, 10830), (0xF0, 0xD0, 0x20)),
    "width": ((10843, 10844, 10845, 10846), (0x30, 0x30, 0x30)),
    "colour": ((10859, 10860, 10861, 10862), (0x20, 0x80, 0xD0)),
    "eraser": ((10803, 10804, 10806, 10805), (0xE0, 0xE0, 0xE0)),
    "eraseall": ((10823, 10824, 10826, 10825), (0x90, 0x90, 0x90)),
}
FACES = [(0xE8, 0xEE, 0xF4), (0xA8, 0xC0, 0xD8), (0xF8, 0xFC, 0xFF), (0xC8, 0xC8, 0xC8)]

PEN = ["#", "##", "#.#", "#..#", " #..#", "  #..#", "   #..#", "    #..#", "     #..#", "      ###"]
ERASER = ["##########", "#........#", "#........#", "#........#", "##########"]


def tool_button(path, face, mark):
    def pixel(x, y):
        if x in (0, BUTTON - 1) or y in (0, BUTTON - 1):
            return (0x70, 0x81, 0xA1)
        if 9 <= x < 19 and 9 <= y < 19:
            return mark
        return face
    bmp(path, BUTTON, BUTTON, pixel)


def icon(path):
    """32 by 32, 32 bits per pixel, a red stroke on white."""
    pixels = bytearray()
    for y in range(31, -1, -1):
        for x in range(32):
            on = abs(x - y) < 3
            pixels += bytes((0x20, 0x20, 0xD0, 0xFF)) if on else bytes((0xFF, 0xFF, 0xFF, 0xFF))
    mask = b"\0" * (4 * 32)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + bytes(pixels) + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for ids, mark in TOOLS.values():
        for image_id, face in zip(ids, FACES):
            tool_button(os.path.join(out, "dt%d.bmp" % image_id), face, mark)
    # Width menu items: a line as thick as the width, 1 3 5 10 20 30 drawn 1 2 3 4 6 8 high.
    for image_id, thickness in zip(range(10910, 10916), (1, 2, 3, 4, 6, 8)):
        top = (10 - thickness) // 2

        def line(x, y, top=top, thickness=thickness):
            return (0, 0, 0) if top <= y < top + thickness and 1 <= x < 39 else (0xFF, 0xFF, 0xFF)
        bmp(os.path.join(out, "dt%d.bmp" % image_id), 40, 10, line)
    # The background: a title band above the buttons, the body the same blue as the band below.
    def back(x, y):
        if y < 22:
            return (0x70, 0x81, 0xA1)
        if x in (0, 39) or y == 206:
            return (0x70, 0x81, 0xA1)
        return (0xDE, 0xED, 0xF4)
    bmp(os.path.join(out, "back_DrawTool.bmp"), 40, 207, back)
    cursor(os.path.join(out, "pen.cur"), PEN, (0, 0))
    cursor(os.path.join(out, "eraser.cur"), ERASER, (4, 2))
    icon(os.path.join(out, "drawtool.ico"))


if __name__ == "__main__":
    main()
