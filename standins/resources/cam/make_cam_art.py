#!/usr/bin/env python3
"""Writes the pictures of the camera control pad: its background and the four images (normal,
selected, hover, disabled) of each of its thirteen buttons, each button marked with a colour of
its own. Nothing is taken from elsewhere: every picture is drawn here.

    make_cam_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

# Image ids (normal, selected, hover, disabled), size and mark colour of each button.
BUTTONS = [
    ((10748, 10749, 10751, 10750), (30, 30), (0x20, 0x60, 0xC0)),  # up
    ((10735, 10736, 10738, 10737), (30, 30), (0x20, 0x60, 0xC0)),  # down
    ((10739, 10740, 10742, 10741), (30, 30), (0x20, 0x60, 0xC0)),  # left
    ((10743, 10747, 10744, 10745), (30, 30), (0x20, 0x60, 0xC0)),  # right
    ((10781, 10782, 10784, 10783), (36, 30), (0x20, 0xA0, 0x40)),  # zoom in
    ((10785, 10786, 10788, 10787), (36, 30), (0xA0, 0x40, 0x20)),  # zoom out
    ((10752, 10753, 10755, 10754), (44, 34), (0x80, 0x80, 0x80)),  # presets 1 to 6
    ((10756, 10757, 10759, 10758), (44, 34), (0x80, 0x80, 0x80)),
    ((10760, 10761, 10763, 10762), (44, 34), (0x80, 0x80, 0x80)),
    ((10764, 10765, 10766, 10767), (44, 34), (0x80, 0x80, 0x80)),
    ((10768, 10769, 10771, 10770), (44, 34), (0x80, 0x80, 0x80)),
    ((10772, 10773, 10775, 10774), (44, 34), (0x80, 0x80, 0x80)),
    ((10776, 10777, 10780, 10778), (148, 22), (0x30, 0x30, 0x30)),  # preset menu
]
FACES = [(0xE8, 0xEE, 0xF4), (0xA8, 0xC0, 0xD8), (0xF8, 0xFC, 0xFF), (0xC8, 0xC8, 0xC8)]
WIDTH, HEIGHT = 360, 136


def button(path, size, face, mark):
    w, h = size

    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return (0x70, 0x81, 0xA1)
        if w // 3 <= x < 2 * w // 3 and h // 3 <= y < 2 * h // 3:
            return mark
        return face
    bmp(path, w, h, pixel)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for ids, size, mark in BUTTONS:
        for image_id, face in zip(ids, FACES):
            button(os.path.join(out, "cam%d.bmp" % image_id), size, face, mark)

    def back(x, y):
        if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1) or y < 14:
            return (0x70, 0x81, 0xA1)
        return (0xDE, 0xED, 0xF4)
    bmp(os.path.join(out, "back_CamControl.bmp"), WIDTH, HEIGHT, back)


if __name__ == "__main__":
    main()
