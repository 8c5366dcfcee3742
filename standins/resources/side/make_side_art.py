#!/usr/bin/env python3
"""Writes the pictures of the room's side pane: the participant list's cell images (each a flat
colour of its own, so a test can tell which one a cell shows), the header and find-bar pictures,
the buttons of the list, the chat and the side pane host, and the transparency slider's channel
and thumb. Every picture is drawn here.

    make_side_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

# name: (width, height, colour)
PICTURES = {
    # the list's cell images, keyed in the list by "Blank_", "Voice_ON_"... (16 x 16)
    "cell_blank": (16, 16, (0xFF, 0xFF, 0xFF)),
    "cell_voice_on": (16, 16, (0x20, 0xC0, 0x20)),
    "cell_voice_off": (16, 16, (0xC0, 0x20, 0x20)),
    "cell_voice_speak": (16, 16, (0x20, 0x20, 0xC0)),
    "cell_voice_err": (16, 16, (0xC0, 0xC0, 0x20)),
    "cell_voice_dis": (16, 16, (0x80, 0x80, 0x80)),
    "cell_board_true": (16, 16, (0x20, 0xC0, 0xC0)),
    "cell_board_false": (16, 16, (0xC0, 0x20, 0xC0)),
    # header pieces (left, middle, right) and the find bar's
    "header_left": (10, 22, (0xA4, 0xB9, 0xD6)),
    "header_middle": (4, 22, (0xB4, 0xC9, 0xE6)),
    "header_right": (10, 22, (0xA4, 0xB9, 0xD6)),
    "find_left": (6, 26, (0xE0, 0xE8, 0xF0)),
    "find_middle": (4, 26, (0xF0, 0xF4, 0xF8)),
    "find_right": (6, 26, (0xE0, 0xE8, 0xF0)),
    # side pane host's show/hide button: open (normal, selected, hover), closed (the same)
    "side_open": (7, 60, (0x60, 0x80, 0xA0)),
    "side_open_sel": (7, 60, (0x50, 0x70, 0x90)),
    "side_open_hover": (7, 60, (0x70, 0x90, 0xB0)),
    "side_closed": (7, 60, (0xA0, 0x80, 0x60)),
    "side_closed_sel": (7, 60, (0x90, 0x70, 0x50)),
    "side_closed_hover": (7, 60, (0xB0, 0x90, 0x70)),
    # 16 x 16 buttons: normal, pressed or selected, hover, disabled
    "btn_normal": (16, 16, (0xD0, 0xD8, 0xE8)),
    "btn_pressed": (16, 16, (0xB0, 0xB8, 0xC8)),
    "btn_hover": (16, 16, (0xE0, 0xE8, 0xF8)),
    "btn_disabled": (16, 16, (0xC0, 0xC0, 0xC0)),
    "chat_on": (16, 16, (0x30, 0xB0, 0x30)),
    "chat_on_sel": (16, 16, (0x20, 0x90, 0x20)),
    "chat_on_hover": (16, 16, (0x40, 0xD0, 0x40)),
    "chat_off": (16, 16, (0xB0, 0x30, 0x30)),
    "chat_off_sel": (16, 16, (0x90, 0x20, 0x20)),
    "chat_off_hover": (16, 16, (0xD0, 0x40, 0x40)),
    # slider channel and thumb
    "slider_channel": (60, 6, (0x90, 0xA0, 0xB0)),
    "slider_thumb": (8, 10, (0x40, 0x50, 0x60)),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (width, height, colour) in PICTURES.items():
        edge = tuple(max(0, c - 0x30) for c in colour)

        def pixel(x, y, w=width, h=height, c=colour, e=edge):
            # cell images are flat, so every pixel of a painted cell tells the image
            if name.startswith("cell_"):
                return c
            return e if x in (0, w - 1) or y in (0, h - 1) else c
        bmp(os.path.join(out, name + ".bmp"), width, height, pixel)


if __name__ == "__main__":
    main()
