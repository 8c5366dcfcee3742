#!/usr/bin/env python3
"""Writes the pictures and the sound of the skinned dialogs (message box, zoom input, invitation
notice) and of the room control bar (camera button, network lamp): plain generated button bitmaps, title and body pictures, and a short two-tone chime.
Nothing is taken from elsewhere: every picture and sample is made here.

    make_dialog_art.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys

# The BMP writer is the stand-in skin's own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skin"))
from make_skin import bmp  # noqa: E402


def button(path, width, height, face, edge):
    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return edge
        return face
    bmp(path, width, height, pixel)


def chime(path, rate=11025, seconds=0.25):
    """8-bit mono PCM WAV: two short tones with a soft start and end."""
    count = int(rate * seconds)
    samples = bytearray()
    for i in range(count):
        t = i / rate
        freq = 880.0 if i < count // 2 else 1320.0
        envelope = min(1.0, i / 200.0, (count - i) / 400.0)
        value = math.sin(2 * math.pi * freq * t) * 0.6 * envelope
        samples.append(max(0, min(255, int(128 + 127 * value))))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    if len(samples) % 2:
        body += b"\0"
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)

    # Buttons: (file, width, height, face colour, edge colour).
    grey = (0x70, 0x81, 0xA1)
    buttons = [
        ("ok_normal.bmp", 70, 24, (0x4A, 0x78, 0xC8), grey),
        ("ok_pressed.bmp", 70, 24, (0x2E, 0x52, 0x96), grey),
        ("ok_hover.bmp", 70, 24, (0x6A, 0x98, 0xE8), grey),
        ("cancel_normal.bmp", 70, 24, (0xC8, 0xC8, 0xC8), grey),
        ("cancel_pressed.bmp", 70, 24, (0xA0, 0xA0, 0xA0), grey),
        ("cancel_hover.bmp", 70, 24, (0xE0, 0xE0, 0xE0), grey),
        ("yes_normal.bmp", 70, 24, (0x3C, 0x9A, 0x5A), grey),
        ("yes_pressed.bmp", 70, 24, (0x28, 0x70, 0x40), grey),
        ("yes_hover.bmp", 70, 24, (0x5C, 0xBA, 0x7A), grey),
        ("no_normal.bmp", 70, 24, (0xB4, 0x50, 0x50), grey),
        ("no_pressed.bmp", 70, 24, (0x8C, 0x38, 0x38), grey),
        ("no_hover.bmp", 70, 24, (0xD4, 0x70, 0x70), grey),
        ("reconnect_normal.bmp", 90, 24, (0x4A, 0x78, 0xC8), grey),
        ("reconnect_pressed.bmp", 90, 24, (0x2E, 0x52, 0x96), grey),
        ("reconnect_hover.bmp", 90, 24, (0x6A, 0x98, 0xE8), grey),
        ("quit_normal.bmp", 70, 24, (0xC8, 0xC8, 0xC8), grey),
        ("quit_pressed.bmp", 70, 24, (0xA0, 0xA0, 0xA0), grey),
        ("quit_hover.bmp", 70, 24, (0xE0, 0xE0, 0xE0), grey),
        ("close_normal.bmp", 16, 16, (0xD2, 0xD2, 0xD2), grey),
        ("close_pressed.bmp", 16, 16, (0xA0, 0xA0, 0xA0), grey),
        ("close_hover.bmp", 16, 16, (0xF0, 0xF0, 0xF0), grey),
        ("join_normal.bmp", 64, 22, (0x4A, 0x78, 0xC8), grey),
        ("join_pressed.bmp", 64, 22, (0x2E, 0x52, 0x96), grey),
        ("join_hover.bmp", 64, 22, (0x6A, 0x98, 0xE8), grey),
        ("refuse_normal.bmp", 64, 22, (0xC8, 0xC8, 0xC8), grey),
        ("refuse_pressed.bmp", 64, 22, (0xA0, 0xA0, 0xA0), grey),
        ("refuse_hover.bmp", 64, 22, (0xE0, 0xE0, 0xE0), grey),
    ]
    for name, w, h, face, edge in buttons:
        button(p(name), w, h, face, edge)

    # Title strip (left, stretched middle, right) and the message box's body.
    title = lambda x, y: (0xDC - y, 0xE4 - y, 0xF4 - y // 2)
    bmp(p("dlg_title_L.bmp"), 12, 30, title)
    bmp(p("dlg_title_M.bmp"), 4, 30, title)
    bmp(p("dlg_title_R.bmp"), 12, 30, title)

    def body(x, y, w=290, h=165):
        if x in (0, w - 1) or y == h - 1:
            return (0x70, 0x81, 0xA1)
        return (0xF6, 0xF6, 0xF6)
    bmp(p("back_infoBody.bmp"), 290, 165, body)

    chime(p("invite_notice.wav"))

    # The room control bar: the camera button's images (as buttons) and the network lamp.
    edge = (0x50, 0x5A, 0x6E)
    for name, face in [
        ("camera_off.bmp", (0xB0, 0xB8, 0xC8)),
        ("camera_off_checked.bmp", (0x90, 0x98, 0xA8)),
        ("camera_off_hover.bmp", (0xC8, 0xD0, 0xE0)),
        ("camera_disabled.bmp", (0xD8, 0xD8, 0xD8)),
        ("camera_on.bmp", (0x4A, 0x9A, 0x5A)),
        ("camera_on_checked.bmp", (0x30, 0x78, 0x40)),
        ("camera_on_hover.bmp", (0x6A, 0xBA, 0x7A)),
        ("camera_none.bmp", (0xB4, 0x50, 0x50)),
    ]:
        button(p(name), 28, 28, face, edge)
    for name, colour in [
        ("lamp_normal.bmp", (0x3C, 0xB0, 0x50)),
        ("lamp_bad.bmp", (0xE0, 0xB0, 0x20)),
        ("lamp_worst.bmp", (0xD0, 0x30, 0x30)),
    ]:
        bmp(p(name), 14, 14, lambda x, y, c=colour: c if (x - 6.5) ** 2 + (y - 6.5) ** 2 <= 25 else (0xF0, 0xF9, 0xFF))


if __name__ == "__main__":
    main()
