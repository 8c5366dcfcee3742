#!/usr/bin/env python3
"""Writes the pictures of the recorded-conference player: its background (233 x 151), the ten
digits of its painted position (11 x 17, seven segments) and its button pictures (26 x 22: each
button's normal, pressed and hover states in its own shade). Every picture is drawn here.

    make_player_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

WIDTH, HEIGHT = 233, 151
DIGIT_W, DIGIT_H = 11, 17
# Segments a..g lit per digit.
SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]
LIT, DARK = (0xC2, 0xE4, 0xFF), (0x10, 0x28, 0x40)


def background(x, y):
    if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
        return (0x30, 0x50, 0x70)
    if 6 <= x < 90 and 18 <= y < 43:  # the position's panel under the digits
        return DARK
    return (0x28, 0x40, 0x5C) if y < 110 else (0x38, 0x58, 0x78)


def digit_pixel(segments):
    def pixel(x, y):
        mid = DIGIT_H // 2
        on = (("a" in segments and y <= 1 and 1 < x < DIGIT_W - 2)
              or ("g" in segments and mid - 1 <= y <= mid and 1 < x < DIGIT_W - 2)
              or ("d" in segments and y >= DIGIT_H - 2 and 1 < x < DIGIT_W - 2)
              or ("f" in segments and x <= 1 and 1 < y < mid)
              or ("b" in segments and x >= DIGIT_W - 2 and 1 < y < mid)
              or ("e" in segments and x <= 1 and mid < y < DIGIT_H - 2)
              or ("c" in segments and x >= DIGIT_W - 2 and mid < y < DIGIT_H - 2))
        return LIT if on else DARK
    return pixel


BUTTON_W, BUTTON_H = 26, 22
# Resource ids of the button pictures: open, pause, play and stop (normal, pressed, hover), the
# convert button (normal 11431, pressed 11432, hover 11418) and the speeds (normal, checked, hover).
BUTTONS = ([10399 + n for n in range(12)] + [11431, 11432, 11418] +
           [11419, 11420, 11422, 11423, 11424, 11426, 11427, 11428, 11430])


def button_pixel(shade):
    def pixel(x, y):
        if x in (0, BUTTON_W - 1) or y in (0, BUTTON_H - 1):
            return (0x90, 0xB0, 0xD0)
        return shade
    return pixel


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n, ident in enumerate(BUTTONS):
        shade = (0x40 + (n * 7) % 0x80, 0x60, 0x80 + (n % 3) * 0x20)
        bmp(os.path.join(out, "button%d.bmp" % ident), BUTTON_W, BUTTON_H, button_pixel(shade))
    for n, segments in enumerate(SEGMENTS):
        bmp(os.path.join(out, "digit%d.bmp" % n), DIGIT_W, DIGIT_H, digit_pixel(segments))
    bmp(os.path.join(out, "back_player.bmp"), WIDTH, HEIGHT, background)


if __name__ == "__main__":
    main()
