#!/usr/bin/env python3
"""Writes the stand-in skin: plain generated pictures of the kit's buttons, bars, backgrounds and
cursors, as BMP, GIF and CUR files. Nothing is taken from elsewhere: every picture is drawn here.

    make_skin.py OUTPUT_FOLDER

The BMP and CUR files go into the language library (kit.rc2); the GIF files are both resources
("BACKIMAGE") and the files of the program's skin folder.
"""
import os
import struct
import sys


def bmp(path, width, height, pixel):
    """24-bit bottom-up BMP; pixel(x, y) -> (r, g, b)."""
    row_bytes = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def lzw(indices, min_code_size):
    """GIF LZW: variable-width codes, least significant bit first, reset when the table is full."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0
    width = min_code_size + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    current = ()
    for value in indices:
        candidate = current + (value,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        current = (value,)
    if current:
        emit(table[current])
    emit(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(path, width, height, palette, index):
    """One-frame GIF with a global palette of up to 256 colours; index(x, y) -> palette index."""
    size_bits = max(1, (len(palette) - 1).bit_length())
    colours = list(palette) + [(0, 0, 0)] * ((1 << size_bits) - len(palette))
    pixels = [index(x, y) for y in range(height) for x in range(width)]
    min_code_size = max(2, size_bits)
    data = lzw(pixels, min_code_size)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255))
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (size_bits - 1), 0, 0)
    out += b"".join(bytes(c) for c in colours)
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    out += bytes((min_code_size,)) + blocks + b"\0" + b"\x3b"
    with open(path, "wb") as f:
        f.write(out)


def cursor(path, shape, hotspot):
    """32 by 32 monochrome cursor; shape rows: '#' black, '.' white, anything else transparent."""
    xor_rows = []
    and_rows = []
    for y in range(31, -1, -1):
        line = shape[y] if y < len(shape) else ""
        xor = 0
        mask = 0
        for x in range(32):
            c = line[x] if x < len(line) else " "
            if c not in "#.":
                mask |= 1 << (31 - x)
            if c == ".":
                xor |= 1 << (31 - x)
        xor_rows.append(struct.pack(">I", xor))
        and_rows.append(struct.pack(">I", mask))
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 0)
    image = info + b"\0\0\0\0" + b"\xff\xff\xff\0" + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


HAND = [
    "      ##", "     #..#", "     #..#", "     #..#", "     #..#", "     #..###", "     #..#..##",
    "     #..#..#.##", "  ## #..#..#..#", " #..##........#", " #...#........#", "  #...........#",
    "   #..........#", "   #.........#", "    #........#", "    #........#", "     ########",
]
DRAG = [
    "#", "##", "#.#", "#..#", "#...#", "#....#", "#.....#", "#......#", "#.......#", "#....####",
    "#..#..#", "#.# #..#", "##  #..#", "     ##", "", "", "      ##########", "      #........#",
    "      #.######.#", "      #.#    #.#", "      #.######.#", "      #........#", "      ##########",
]


def framed(width, height, fill, border=(0x20, 0x20, 0x20)):
    def pixel(x, y):
        if x == 0 or y == 0 or x == width - 1 or y == height - 1:
            return border
        return fill
    return pixel


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # Kit buttons: one clear colour per state, so tests and eyes can tell them apart.
    states = {
        "normal": (0x3C, 0x78, 0xC8), "pressed": (0x1E, 0x3C, 0x78), "hover": (0x64, 0xB4, 0xFF),
        "disabled": (0xA0, 0xA0, 0xA0), "checked": (0xDC, 0x8C, 0x28),
    }
    for name, colour in states.items():
        bmp(os.path.join(out, "kit_button_%s.bmp" % name), 64, 24, framed(64, 24, colour))
    # The player's thumb: 10 by 12, normal, pressed and hover.
    for name, colour in {"normal": (0xE8, 0xE8, 0xE8), "pressed": (0x90, 0x90, 0x90),
                         "hover": (0xFF, 0xF0, 0xA0)}.items():
        bmp(os.path.join(out, "thumb_%s.bmp" % name), 10, 12, framed(10, 12, colour))
    # A level-meter bar: green to red from left to right.
    bmp(os.path.join(out, "kit_meter_bar.bmp"), 100, 12,
        lambda x, y: (min(255, x * 5), max(0, 230 - x * 2), 40))
    # Menu pictures (37 by 32: the item width 25 + 12) and a 16 by 16 item bitmap.
    bmp(os.path.join(out, "kit_menu_picture.bmp"), 37, 32, framed(37, 32, (0x50, 0xA0, 0x50)))
    bmp(os.path.join(out, "kit_menu_picture_hi.bmp"), 37, 32, framed(37, 32, (0xA0, 0xE0, 0xA0)))
    bmp(os.path.join(out, "kit_menu_small.bmp"), 16, 16, framed(16, 16, (0xC8, 0x50, 0x50)))
    # Backgrounds: the intro picture and the player's position bar.
    intro = [(0x10, 0x30, 0x60), (0x30, 0x60, 0xA0), (0xF0, 0xF0, 0xF0), (0xF0, 0xA0, 0x20)]
    gif(os.path.join(out, "back_intro.gif"), 320, 160, intro,
        lambda x, y: 3 if 60 <= y < 100 and 40 <= x < 280 else (2 if y == 59 or y == 100 else (0 if y < 80 else 1)))
    bar = [(0x28, 0x28, 0x30), (0x50, 0x50, 0x60), (0x90, 0x90, 0xA0)]
    gif(os.path.join(out, "back_PlayerPos_Bar.gif"), 300, 22, bar,
        lambda x, y: 2 if (8 <= y <= 13 and 5 <= x <= 286) else (1 if y in (0, 21) else 0))
    cursor(os.path.join(out, "hand.cur"), HAND, (7, 1))
    cursor(os.path.join(out, "drag.cur"), DRAG, (0, 0))


if __name__ == "__main__":
    main()
