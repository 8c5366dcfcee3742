#!/usr/bin/env python3
"""Writes the zip packages the web control's tests unpack into the folder given."""
import struct
import sys
import zipfile
import zlib
from pathlib import Path

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
STAMP = (2021, 6, 15, 10, 30, 42)  # an even second: DOS times keep two-second steps


def write(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(out / name, "w", method) as z:
        for entry, data in entries:
            info = zipfile.ZipInfo(entry, date_time=STAMP)
            info.compress_type = method
            z.writestr(info, data)


# A skin: files in nested folders with no folder entries, and the e-book text.
write("skin.zip", [("img/buttons/ok.bmp", b"BM" + bytes(range(200))),
                   ("img/back.bmp", b"BM back"),
                   ("ebook.txt", b"chapter one\r\n")])
write("empty.zip", [])
# One hostile name each, after a harmless first entry.
hostile = {
    "parent": "..\\evil.txt",
    "parent_slash": "a/../../evil.txt",
    "absolute": "\\evil.txt",
    "drive": "C:\\evil.txt",
    "colon": "a:b",
    "device": "CON.txt",
    "device_dir": "sub/nul/evil.txt",
    "trailing_dot": "evil.",
    "trailing_space": "evil.txt ",
}
for key, name in hostile.items():
    write(f"hostile_{key}.zip", [("fine.txt", b"fine"), (name, b"evil")])
# A stored entry whose CRC is wrong in both headers.
good = b"0123456789abcdef" * 64
write("badcrc.zip", [("data.bin", good)], zipfile.ZIP_STORED)
raw = (out / "badcrc.zip").read_bytes()
crc = struct.pack("<I", zlib.crc32(good) & 0xFFFFFFFF)
assert raw.count(crc) == 2
(out / "badcrc.zip").write_bytes(raw.replace(crc, struct.pack("<I", (zlib.crc32(good) ^ 1) & 0xFFFFFFFF)))
(out / "notazip.zip").write_bytes(b"this is not a zip archive" * 10)
