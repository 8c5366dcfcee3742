#!/usr/bin/env python3
"""Writes the pictures of the media-share tool bar, the remote audio dialog and the room control
bar's background: flat framed pictures of their real sizes, each of a colour of its own.

    make_mediashare_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp, framed  # noqa: E402

def shade(hue, state):
    """The colour of a button picture in a state: the hue, darker, lighter or greyed."""
    if state == "pressed":
        return tuple(c * 3 // 4 for c in hue)
    if state == "hover":
        return tuple(min(0xFF, c + 0x28) for c in hue)
    if state == "disabled":
        return tuple((c + 0xA0) // 2 for c in hue)
    return hue


# name: (width, height, colour)
PICTURES = {
    # media-share tool bar background (left, middle, right)
    "ms_back_left": (8, 56, (0xC8, 0xD4, 0xE4)),
    "ms_back_middle": (4, 56, (0xD8, 0xE4, 0xF4)),
    "ms_back_right": (8, 56, (0xC8, 0xD4, 0xE4)),
    # 30 x 30 buttons: normal, selected, hover, disabled
    "ms_button_normal": (30, 30, (0x50, 0x70, 0xA0)),
    "ms_button_selected": (30, 30, (0x40, 0x60, 0x90)),
    "ms_button_hover": (30, 30, (0x60, 0x80, 0xB0)),
    "ms_button_disabled": (30, 30, (0xA0, 0xA0, 0xA0)),
    "ms_mute_off": (20, 20, (0x30, 0x90, 0x30)),
    "ms_mute_on": (20, 20, (0x90, 0x30, 0x30)),
    "ms_seek_channel": (120, 8, (0x90, 0xA0, 0xB0)),
    "ms_volume_channel": (60, 8, (0x90, 0xA0, 0xB0)),
    "ms_thumb": (8, 14, (0x40, 0x50, 0x60)),
    # room control bar background (left, middle, right, separator)
    "bar_left": (10, 60, (0x9C, 0xB4, 0xD0)),
    "bar_middle": (4, 60, (0xAC, 0xC4, 0xE0)),
    "bar_right": (10, 60, (0x9C, 0xB4, 0xD0)),
    "bar_separator": (8, 30, (0x70, 0x80, 0x90)),
    # the bar's six menu buttons: normal, pressed, hover, disabled
    "bar_menu_normal": (44, 22, (0xB8, 0xCC, 0xE4)),
    "bar_menu_pressed": (44, 22, (0x88, 0xA4, 0xC8)),
    "bar_menu_hover": (44, 22, (0xC8, 0xDC, 0xF4)),
    "bar_menu_disabled": (44, 22, (0xB0, 0xB0, 0xB0)),
    # the bar's other buttons, one hue each: normal, pressed, hover, disabled (their shared
    # "disabled" picture is a greyed form of the hue)
    **{
        f"bar_{name}_{state}": (width, height, shade(hue, state))
        for name, (width, height, hue) in {
            "video": (30, 26, (0x30, 0x60, 0xC0)),
            "board": (30, 26, (0x30, 0xA0, 0x60)),
            "film": (30, 26, (0xC0, 0x50, 0x30)),
            "note": (30, 26, (0xB0, 0x30, 0xB0)),
            "question": (30, 26, (0x30, 0xB0, 0xB0)),
            "second": (30, 26, (0xC0, 0xA0, 0x20)),
            "share": (40, 26, (0x60, 0x40, 0xC0)),
            "boardweb": (30, 26, (0x20, 0x70, 0x90)),
            "webdraw": (30, 26, (0x90, 0x70, 0x20)),
            "layout": (72, 24, (0x50, 0x90, 0xD0)),
            "open": (32, 26, (0xD0, 0x70, 0x50)),
            "record": (32, 26, (0xD0, 0x30, 0x50)),
            "presenter": (32, 26, (0x70, 0xC0, 0x40)),
            "talk": (30, 26, (0x40, 0xC0, 0x90)),
            "talkoff": (30, 26, (0x90, 0x90, 0x40)),
            "mute": (30, 26, (0x40, 0x70, 0xE0)),
            "muted": (30, 26, (0xE0, 0x40, 0x70)),
        }.items()
        for state in ("normal", "pressed", "hover", "disabled")
    },
    "bar_talk_none": (30, 26, (0x58, 0x58, 0x58)),
    "bar_mute_none": (30, 26, (0x68, 0x68, 0x68)),
    # remote audio dialog: switches (normal, checked, hover, disabled and the unavailable look)
    "ra_switch_on": (22, 22, (0x30, 0xA0, 0x30)),
    "ra_switch_on_checked": (22, 22, (0x20, 0x80, 0x20)),
    "ra_switch_on_hover": (22, 22, (0x40, 0xC0, 0x40)),
    "ra_switch_disabled": (22, 22, (0xA0, 0xA0, 0xA0)),
    "ra_switch_off": (22, 22, (0xA0, 0x30, 0x30)),
    "ra_switch_off_checked": (22, 22, (0x80, 0x20, 0x20)),
    "ra_switch_off_hover": (22, 22, (0xC0, 0x40, 0x40)),
    "ra_switch_none": (22, 22, (0x60, 0x60, 0x60)),
    "ra_volume_channel": (80, 8, (0x90, 0xA0, 0xB0)),
    "ra_rate_channel": (170, 8, (0x90, 0xA0, 0xB0)),
    "ra_rate_thumb": (8, 14, (0x40, 0x50, 0x60)),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (width, height, colour) in PICTURES.items():
        border = tuple(max(0, c - 0x30) for c in colour)
        bmp(os.path.join(out, name + ".bmp"), width, height, framed(width, height, colour, border))


if __name__ == "__main__":
    main()
