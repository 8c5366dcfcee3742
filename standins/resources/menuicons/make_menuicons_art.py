#!/usr/bin/env python3
"""Writes the room menus' item pictures: one 16 x 16 picture per image id of the six popups
(the pen widths' pictures are the annotation palette's). Each is a framed square whose colour
follows the id, so two items never share a picture. Every picture is drawn here.

    make_menuicons_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin"))
from make_skin import bmp  # noqa: E402

IDS = [10903, 10904, 10905, 10906, 10907, 10908, 10909, 10916, 10947, 10948, 10949, 10950, 10951, 10952,
       10953, 10954, 10955, 10957, 10958, 10959, 10969, 10985, 10986, 10987, 10988, 10989, 10990, 10991,
       10995, 10997, 10998, 10999, 11000, 11001, 11002, 11003, 11028, 11029, 11291, 11353, 11398, 11399,
       11400, 11401, 11402, 11403, 11491, 11526, 11561]
SIZE = 16


def colour(ident):
    return ((ident * 37) % 200 + 40, (ident * 71) % 200 + 40, (ident * 113) % 200 + 40)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for ident in IDS:
        face = colour(ident)
        edge = tuple(c // 2 for c in face)
        bmp(os.path.join(out, "mi%d.bmp" % ident), SIZE, SIZE,
            lambda x, y, f=face, e=edge: e if x in (1, SIZE - 2) or y in (1, SIZE - 2) else
            (f if 1 < x < SIZE - 2 and 1 < y < SIZE - 2 else (0xFF, 0xFF, 0xFF)))


if __name__ == "__main__":
    main()
