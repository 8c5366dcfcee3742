#!/usr/bin/env python3
"""Writes the pictures of the memo window and the desktop-share bar: the memo's title strip
(left, middle, right) and its three buttons, the share bar's background and its two buttons,
and the side panes' collapse button. Every picture is drawn here.

    make_memobar_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

# name: (width, height, colour)
PICTURES = {
    # the memo's title strip
    "memo_title_left": (12, 24, (0xE8, 0xD0, 0x60)),
    "memo_title_middle": (4, 24, (0xF0, 0xDC, 0x78)),
    "memo_title_right": (12, 24, (0xE8, 0xD0, 0x60)),
    # the memo's menu, minimise and close buttons: normal, selected, hover
    "memo_btn": (13, 12, (0xF8, 0xE8, 0xA0)),
    "memo_btn_sel": (13, 12, (0xE0, 0xC8, 0x80)),
    "memo_btn_hover": (13, 12, (0xFF, 0xF4, 0xC0)),
    # the share bar and its buttons: normal, pressed, hover, disabled
    "share_bar": (420, 30, (0x30, 0x40, 0x58)),
    "share_btn": (18, 18, (0x50, 0x70, 0x98)),
    "share_btn_sel": (18, 18, (0x40, 0x60, 0x88)),
    "share_btn_hover": (18, 18, (0x60, 0x80, 0xA8)),
    "share_btn_dis": (18, 18, (0x80, 0x80, 0x80)),
    # the side panes' collapse button: expanded, collapsed
    "pane_hide": (16, 16, (0xC8, 0xD8, 0xE8)),
    "pane_hide_sel": (16, 16, (0xA8, 0xB8, 0xC8)),
    "pane_hide_hover": (16, 16, (0xD8, 0xE8, 0xF8)),
    "pane_show": (16, 16, (0xE8, 0xD8, 0xC8)),
    "pane_show_sel": (16, 16, (0xC8, 0xB8, 0xA8)),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (width, height, colour) in PICTURES.items():
        edge = tuple(max(0, c - 0x30) for c in colour)

        def pixel(x, y, w=width, h=height, c=colour, e=edge):
            return e if x in (0, w - 1) or y in (0, h - 1) else c
        bmp(os.path.join(out, name + ".bmp"), width, height, pixel)


if __name__ == "__main__":
    main()
