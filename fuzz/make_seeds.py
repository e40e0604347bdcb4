#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<harness>/.

Archives and picture records are built here, byte by byte; BMP and PCX seeds are copies of
small files from tests/fixtures. Run it again after changing it and commit what it writes.

Only the folders it makes whole are emptied first. corpus/lod also holds inputs it does not
make (named by their SHA-1, as libFuzzer names what it keeps), and it makes none of
corpus/object_package: those are written into or left alone, never emptied.
"""
import shutil
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
FIXTURES = HERE.parent / "tests" / "fixtures"


def entry(name, offset, size, kind, packed=0):
    return name.encode("latin-1").ljust(16, b"\0") + struct.pack("<iiii", offset, size, kind, packed)


def archive(entries, table_records=None, version=200):
    """entries: (name, data, type, compress). The table area holds table_records records
    (default: just the entries), and the data follows it in the given order."""
    records = table_records if table_records is not None else len(entries)
    offset = 92 + 32 * records
    table, blobs = [], []
    for name, data, kind, compress in entries:
        stored = zlib.compress(data, 6) if compress else data
        table.append(entry(name, offset, len(data), kind, len(stored) if compress else 0))
        blobs.append(stored)
        offset += len(stored)
    header = struct.pack("<Iii", 0x444F4C, version, len(entries)).ljust(92, b"\0")
    body = b"".join(table).ljust(32 * records, b"\0")
    return header + body + b"".join(blobs)


def picture8(width, height):
    pixels = bytes((x * 7 + y * 13) & 0xFF for y in range(height) for x in range(width))
    palette = bytes((i * 3 + c) & 0xFF for i in range(256) for c in range(3))
    return struct.pack("<iii", len(pixels), width, height) + pixels + palette


def picture24(width, height):
    pixels = bytes((x * 31 + y * 17 + c * 5) & 0xFF for y in range(height) for x in range(width) for c in range(3))
    return struct.pack("<iii", len(pixels), width, height) + pixels


def write(harness, name, data):
    folder = CORPUS / harness
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def archives():
    text = b"Baleworth puts one file into a LOD archive.\r\n" * 3
    write("lod", "empty_small_table.lod", archive([], table_records=4))
    write("lod", "two_raw.lod", archive([("a.txt", b"hello", 2, False), ("b.def", b"\x42\0\0\0def", 0x42, False)]))
    write("lod", "packed_and_room.lod",
          archive([("Readme.txt", text, 2, True), ("x.pcx", picture8(3, 2), 16, True)], table_records=3))
    write("lod", "picture24.lod", archive([("view.pcx", picture24(2, 2), 17, False)]))
    # As other tools leave them: out of name order, a record past the end of the file and
    # two records that share their bytes.
    unsorted = bytearray(archive([("zeta.msk", b"mask-bytes", 79, False), ("Alpha.fnt", b"font", 80, False)]))
    shared_offset = struct.unpack_from("<i", unsorted, 92 + 16)[0]
    unsorted += entry("beyond.txt", len(unsorted) + 100, 8, 2)
    struct.pack_into("<i", unsorted, 8, 3)
    write("lod", "foreign_table.lod", bytes(unsorted))
    shared = bytearray(archive([("one.pal", b"palette!", 96, False), ("two.pal", b"-", 96, False)]))
    struct.pack_into("<ii", shared, 92 + 32 + 16, shared_offset, 8)
    write("lod", "shared_bytes.lod", bytes(shared))


def pictures():
    write("picture_record", "eight_bit_3x2.rec", picture8(3, 2))
    write("picture_record", "true_colour_3x2.rec", picture24(3, 2))
    write("picture_record", "true_colour_1x1.rec", picture24(1, 1))
    write("picture_record", "empty_eight_bit.rec", struct.pack("<iii", 0, 0, 4) + bytes(768))
    write("picture_record", "empty_true_colour.rec", struct.pack("<iii", 0, 5, 0))


def paths():
    for i, text in enumerate([b"C:\\Games\\a.lod", b"dir.d/file", b"a.", b".cfg", b"x.tar.gz", b"h3bitmap.lod Backup\\",
                              b"a:readme.txt", b"/tmp//x.bmp/"]):
        write("path", f"path{i}.txt", text)


def copies():
    for name in ["netpbm_1bit.bmp", "netpbm_4bit.bmp", "netpbm_8bit.bmp", "netpbm_24bit.bmp", "magick_v3_rle8.bmp",
                 "rle4.bmp", "rle8_topdown.bmp", "topdown_565.bmp", "v4_555.bmp", "magick_v5_32bit_alpha.bmp",
                 "netpbm_os2_8bit.bmp", "pillow_32bit.bmp"]:
        write("bmp", name, (FIXTURES / "bmp" / name).read_bytes())
    for name in ["netpbm_1bit.pcx", "netpbm_16colour.pcx", "netpbm_256colour.pcx", "netpbm_24bit.pcx",
                 "magick_24bit.pcx"]:
        write("pcx", name, (FIXTURES / "pcx" / name).read_bytes())


# The corpora this script writes whole; the others it only adds its files to.
WHOLE = ["picture_record", "path", "bmp", "pcx"]

if __name__ == "__main__":
    for harness in WHOLE:
        shutil.rmtree(CORPUS / harness, ignore_errors=True)
    archives()
    pictures()
    paths()
    copies()
