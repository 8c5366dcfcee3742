#!/usr/bin/env python3
"""Writes the pictures of the print view and the transfer strip: the busy animation (an animated
GIF of eight frames, a dot going round, 100 ms each, looping) and the small plain buttons of the
print view. Every picture is drawn here.

    make_printview_art.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp, lzw  # noqa: E402

SIZE = 32
FRAMES = 8
PALETTE = [(0xF6, 0xF6, 0xF6), (0x72, 0xA9, 0xE5), (0xC8, 0xD8, 0xEC), (0x20, 0x40, 0x80)]


def busy_gif(path):
    out = b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0x80 | 1, 0, 0)
    out += b"".join(bytes(c) for c in PALETTE)
    # loop for ever
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in range(FRAMES):
        angle = 2 * math.pi * frame / FRAMES
        cx = SIZE / 2 + 10 * math.cos(angle)
        cy = SIZE / 2 + 10 * math.sin(angle)
        pixels = []
        for y in range(SIZE):
            for x in range(SIZE):
                ring = abs(math.hypot(x - SIZE / 2, y - SIZE / 2) - 10) < 1.5
                dot = math.hypot(x - cx, y - cy) < 4
                pixels.append(1 if dot else (2 if ring else 0))
        # graphic control: delay 10 hundredths, no disposal
        out += b"\x21\xf9\x04\x04" + struct.pack("<H", 10) + b"\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data = lzw(pixels, 2)
        out += b"\x02" + b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255]
                                   for i in range(0, len(data), 255)) + b"\x00"
    out += b"\x3b"
    with open(path, "wb") as f:
        f.write(out)


def button(path, colour):
    def pixel(x, y):
        edge = x in (0, 15) or y in (0, 15)
        return (0x40, 0x40, 0x40) if edge else colour
    bmp(path, 16, 16, pixel)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    busy_gif(os.path.join(folder, "print_busy.gif"))
    for name, colour in [("minimize", (0xD0, 0xD8, 0xE8)), ("restore", (0xC8, 0xE0, 0xC8)),
                         ("maximize", (0xE0, 0xD0, 0xC8)), ("rotate", (0xE8, 0xE0, 0xB0))]:
        for state, shade in [("normal", 0), ("pressed", -0x30), ("hover", 0x10)]:
            c = tuple(max(0, min(255, v + shade)) for v in colour)
            button(os.path.join(folder, "pv_%s_%s.bmp" % (name, state)), c)


if __name__ == "__main__":
    main()
