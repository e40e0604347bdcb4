#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<harness>/.

Archives, picture records and PNG files are built here, byte by byte; BMP and PCX seeds are
copies of small files from tests/fixtures. Run it again after changing it and commit what it
writes.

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


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Samples per pixel of each colour type, and the bit depths each allows.
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
PNG_DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
# Adam7: first column, first row, column step, row step of each pass.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def ihdr(width, height, depth, colour, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))


def samples(width, height, depth, colour, colours=None):
    """Rows of pixels, each a tuple of samples below 2^depth (or below `colours` if indexed)."""
    top = colours if colour == 3 and colours else 1 << depth
    return [[tuple((x * 37 + y * 101 + c * 59 + x * y * 13) % top for c in range(PNG_CHANNELS[colour]))
             for x in range(width)] for y in range(height)]


def pack_row(pixels, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", v) for p in pixels for v in p)
    if depth == 8:
        return bytes(v for p in pixels for v in p)
    bits = "".join(format(v, f"0{depth}b") for p in pixels for v in p)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filter_row(kind, row, prior, bpp):
    out = bytearray([kind])
    for i, value in enumerate(row):
        left = row[i - bpp] if i >= bpp else 0
        up = prior[i]
        upleft = prior[i - bpp] if i >= bpp else 0
        predictor = [0, left, up, (left + up) // 2, paeth(left, up, upleft)][kind]
        out.append((value - predictor) & 0xFF)
    return bytes(out)


def filtered(rows, depth, colour, filters):
    """Each row behind its filter byte; the filters taken in turn from `filters`."""
    bpp = max(1, PNG_CHANNELS[colour] * depth // 8)
    out, prior = [], None
    for y, pixels in enumerate(rows):
        row = pack_row(pixels, depth)
        prior = prior if prior is not None else bytes(len(row))
        out.append(filter_row(filters[y % len(filters)], row, prior, bpp))
        prior = row
    return b"".join(out)


def image_data(rows, depth, colour, interlace, filters=(0, 1, 2, 3, 4)):
    if not interlace:
        return filtered(rows, depth, colour, filters)
    passes = []
    for x0, y0, dx, dy in ADAM7:
        sub = [row[x0::dx] for row in rows[y0::dy]]
        if sub and sub[0]:
            passes.append(filtered(sub, depth, colour, filters))
    return b"".join(passes)


def png(width, height, depth, colour, interlace=0, palette_size=None, extra=b"", idat_parts=1, level=9):
    colours = palette_size or (1 << depth if colour == 3 else None)
    rows = samples(width, height, depth, colour, colours)
    head = ihdr(width, height, depth, colour, interlace) + extra
    if colour == 3:
        head += chunk(b"PLTE", bytes((i * 71 + c * 29) & 0xFF for i in range(colours) for c in range(3)))
    stream = zlib.compress(image_data(rows, depth, colour, interlace), level)
    step = -(-len(stream) // idat_parts)
    idats = b"".join(chunk(b"IDAT", stream[i:i + step]) for i in range(0, len(stream), step))
    return PNG_SIGNATURE + head + idats + chunk(b"IEND", b"")


def png_files():
    # Every colour type and bit depth, plain and interlaced, rows through all five filters.
    for colour, depths in PNG_DEPTHS.items():
        for depth in depths:
            for interlace in (0, 1):
                write("png", f"type{colour}_depth{depth}{'_adam7' if interlace else ''}.png",
                      png(11, 9, depth, colour, interlace))
    write("png", "palette_256.png", png(16, 16, 8, 3, palette_size=256))
    write("png", "palette_short_depth8.png", png(7, 5, 8, 3, palette_size=5))
    write("png", "palette_short_depth2.png", png(9, 3, 2, 3, palette_size=3))
    text = (chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"tEXt", b"Title\0seed") +
            chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"a compressed comment")) +
            chunk(b"iTXt", b"Author\0\0\0en\0Autor\0Baleworth"))
    write("png", "rgb_trns_text.png", png(6, 4, 8, 2, extra=text + chunk(b"bKGD", bytes(6)) +
                                          chunk(b"tRNS", struct.pack(">HHH", 1, 2, 3))))
    # Text and a colour profile that inflate to far more than the file's own bytes.
    history = b"".join(b"<rdf:li>step %d</rdf:li>\n" % i for i in range(1500))
    metadata = (chunk(b"iCCP", b"profile\0\0" + zlib.compress(bytes(range(256)) * 80, 9)) +
                chunk(b"zTXt", b"XML:com.adobe.xmp\0\0" + zlib.compress(history, 9)))
    write("png", "metadata_past_file_size.png", png(5, 3, 8, 2, extra=metadata))
    write("png", "grey_trns_bkgd.png", png(6, 4, 4, 0, extra=chunk(b"bKGD", b"\0\3") + chunk(b"tRNS", b"\0\5")))
    indexed = png(5, 5, 4, 3, palette_size=16)
    plte_end = indexed.index(b"IDAT") - 4
    write("png", "palette_trns.png", indexed[:plte_end] + chunk(b"tRNS", bytes(range(0, 160, 10))) + indexed[plte_end:])
    write("png", "split_idat.png", png(13, 13, 8, 6, idat_parts=4, level=0))
    empty_idat = png(4, 4, 8, 0)
    first_idat = empty_idat.index(b"IDAT") - 4
    write("png", "empty_idat_first.png", empty_idat[:first_idat] + chunk(b"IDAT", b"") + empty_idat[first_idat:])
    write("png", "one_pixel_grey1.png", png(1, 1, 1, 0))
    write("png", "one_pixel_rgba16_adam7.png", png(1, 1, 16, 6, 1))
    write("png", "one_pixel_indexed.png", png(1, 1, 8, 3, palette_size=1))
    broken_png_files()


def broken_png_files():
    good = png(8, 6, 8, 2)
    idat = good.index(b"IDAT") - 4
    iend = good.index(b"IEND") - 4
    crc_in_idat = bytearray(good)
    crc_in_idat[iend - 1] ^= 0xFF
    crc_in_ihdr = bytearray(good)
    crc_in_ihdr[29] ^= 0xFF
    bad_zlib = bytearray(good)
    bad_zlib[idat + 8:idat + 10] = b"\x78\xff"
    bad_zlib[iend - 4:iend] = struct.pack(">I", zlib.crc32(bytes(bad_zlib[idat + 4:iend - 4])))
    rows = image_data(samples(8, 6, 8, 2), 8, 2, 0)
    short_rows = PNG_SIGNATURE + ihdr(8, 6, 8, 2) + chunk(b"IDAT", zlib.compress(rows[:-30])) + chunk(b"IEND", b"")
    bad_filter = PNG_SIGNATURE + ihdr(2, 2, 8, 0) + chunk(b"IDAT", zlib.compress(b"\5\1\2\0\3\4")) + chunk(b"IEND", b"")
    no_palette = png(4, 4, 8, 3, palette_size=4)
    plte = no_palette.index(b"PLTE") - 4
    for name, data in [
        ("crc_in_idat.png", bytes(crc_in_idat)), ("crc_in_ihdr.png", bytes(crc_in_ihdr)),
        ("bad_zlib.png", bytes(bad_zlib)), ("cut_in_idat.png", good[:idat + 20]),
        ("no_iend.png", good[:iend]), ("rows_short.png", short_rows), ("filter_type_5.png", bad_filter),
        ("indexed_without_plte.png", no_palette[:plte] + no_palette[plte + 12 + 12:]),
        ("zero_width.png", PNG_SIGNATURE + ihdr(0, 4, 8, 0) + good[idat:]),
        ("huge_size.png", PNG_SIGNATURE + ihdr(0x7FFFFFFF, 0x7FFFFFFF, 16, 6) + good[idat:]),
        ("rgb_depth4.png", PNG_SIGNATURE + ihdr(4, 4, 4, 2) + good[idat:]),
        ("palette_too_long.png", PNG_SIGNATURE + ihdr(4, 4, 1, 3) + chunk(b"PLTE", bytes(9)) + good[idat:]),
        ("signature_only.png", PNG_SIGNATURE), ("not_png.png", b"GIF89a" + good[6:]),
    ]:
        write("png", name, data)


def copies():
    for name in ["netpbm_1bit.bmp", "netpbm_4bit.bmp", "netpbm_8bit.bmp", "netpbm_24bit.bmp", "magick_v3_rle8.bmp",
                 "rle4.bmp", "rle8_topdown.bmp", "topdown_565.bmp", "v4_555.bmp", "magick_v5_32bit_alpha.bmp",
                 "netpbm_os2_8bit.bmp", "pillow_32bit.bmp"]:
        write("bmp", name, (FIXTURES / "bmp" / name).read_bytes())
    for name in ["netpbm_1bit.pcx", "netpbm_16colour.pcx", "netpbm_256colour.pcx", "netpbm_24bit.pcx",
                 "magick_24bit.pcx"]:
        write("pcx", name, (FIXTURES / "pcx" / name).read_bytes())


# The corpora this script writes whole; the others it only adds its files to.
WHOLE = ["picture_record", "path", "bmp", "pcx", "png"]

if __name__ == "__main__":
    for harness in WHOLE:
        shutil.rmtree(CORPUS / harness, ignore_errors=True)
    archives()
    pictures()
    paths()
    png_files()
    copies()
