#!/usr/bin/env python3
"""Draws the sample inputs that scripts/try-sample.sh stores, from nothing but this script:

  Banner.bmp    an 8-bit BMP, 64 x 40, with its own 256-colour palette: stored as the 8-bit
                picture entry "Banner.pcx"
  Signpost.obj  an object package: its sprite definition, its mask and its line for the
                object list, each a zlib stream, with the unpacked sizes in the trailer

The files are kept in the repository, so the sample needs no Python; run this again
(python3 samples/make_samples.py) after changing it. The output is the same on every run.
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def banner_palette():
    """Entries 0-127 run from deep blue to sky blue, 128-255 from dark to bright red."""
    palette = []
    for i in range(128):
        palette.append((40 + i, 60 + i, 120 + i))
    for i in range(128):
        palette.append((100 + i, 10 + i // 4, 20 + i // 4))
    return palette


def banner_pixels(width, height):
    """A sky that brightens downwards, a red pennant on a pole, and a one-pixel frame."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x in (0, width - 1) or y in (0, height - 1):
                index = 255
            elif x == 12 and y >= 6:
                index = 0
            elif 13 <= x < 13 + 2 * (14 - abs(y - 20)) and 6 <= y <= 34:
                index = 160 + x * 2
            else:
                index = y * 127 // (height - 1)
            row.append(index)
        rows.append(row)
    return rows


def bmp_8bit(width, height, palette, rows):
    """A bottom-up 8-bit BMP with a BITMAPINFOHEADER and rows padded to 4 bytes."""
    stride = (width + 3) & ~3
    pixels = b"".join(bytes(row) + bytes(stride - width) for row in reversed(rows))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    return file_header + info_header + colours + pixels


def sprite_definition(width, height):
    """A one-frame sprite definition: header, palette, one block of one frame, pixels stored
    uncompressed. The tool stores it as it is, typed by its first four bytes (0x43)."""
    palette = b"".join(bytes((i, 180 - i // 2, 60)) for i in range(256))
    frame_name = b"Signpost0.pcx".ljust(13, b"\0")
    block_start = 16 + len(palette)
    frame_start = block_start + 16 + len(frame_name) + 4
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            post = 28 <= x < 36 and y >= 16
            board = 8 <= x < 56 and 8 <= y < 24
            pixels.append(20 + y if board else 200 + x // 8 if post else 0)
    header = struct.pack("<IIII", 0x43, width, height, 1)
    block = struct.pack("<IIII", 0, 1, 0, 0) + frame_name + struct.pack("<I", frame_start)
    frame = struct.pack("<IIIIIIii", len(pixels), 0, width, height, width, height, 0, 0) + pixels
    return header + palette + block + frame


def object_package(name, definition, mask, line):
    """Members "<name>.def", "<name>.msk" and "<name>.txt", each a header and a zlib stream,
    the later ones behind a zero byte; then the unpacked sizes, name length + 8 bytes apart."""
    members = [(".def", definition), (".msk", mask), (".txt", line)]
    package = bytearray()
    for i, (extension, data) in enumerate(members):
        if i > 0:
            package.append(0)
        package += name.encode("ascii") + extension.encode("ascii") + zlib.compress(data, 6)
    for i, (_, data) in enumerate(members):
        if i > 0:
            package += bytes(len(name) + 4)
        package += struct.pack("<i", len(data))
    return bytes(package)


def main():
    width, height = 64, 40
    (HERE / "Banner.bmp").write_bytes(bmp_8bit(width, height, banner_palette(), banner_pixels(width, height)))
    # A mask of two by two tiles, as its first two bytes say, and its two 6-byte bit fields.
    mask = bytes([2, 2]) + bytes([0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF]) + bytes([0x01, 0, 0, 0, 0, 0])
    line = b"Signpost\t0\t1\r\n"
    (HERE / "Signpost.obj").write_bytes(object_package("Signpost", sprite_definition(64, 64), mask, line))


if __name__ == "__main__":
    main()
