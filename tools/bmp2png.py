#!/usr/bin/env python3
"""Turns an uncompressed 24-bit BMP into a PNG with the standard library only.

    bmp2png.py in.bmp out.png
"""
import struct
import sys
import zlib


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:2] != b"BM" or len(data) < 54:
        sys.exit("bmp2png: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        sys.exit("bmp2png: only uncompressed 24-bit pictures")
    bottom_up = height > 0
    height = abs(height)
    row_bytes = (width * 3 + 3) & ~3
    if offset + row_bytes * height > len(data):
        sys.exit("bmp2png: the file is shorter than its picture")
    raw = bytearray()
    for y in range(height):
        src = height - 1 - y if bottom_up else y
        row = data[offset + src * row_bytes: offset + src * row_bytes + width * 3]
        raw.append(0)
        for x in range(0, len(row), 3):
            raw += bytes((row[x + 2], row[x + 1], row[x]))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    open(sys.argv[2], "wb").write(png)


if __name__ == "__main__":
    main()
