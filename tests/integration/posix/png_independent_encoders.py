#!/usr/bin/python3
"""Writes PNG files with three encoders that share no code with baleworth-lod: Pillow,
ImageMagick and netpbm's pnmtopng; and beside each the picture record that baleworth-lod add
must store for it, taken from what two independent decoders (Pillow and netpbm's pngtopnm)
read from the file.

    png_independent_encoders.py FOLDER

FOLDER/png/NAME.png are the inputs, FOLDER/expected/NAME.rec the records, and FOLDER/cases.txt
one line per case: NAME, the record's entry type, what the file is. Fails, saying why, when an
encoder wrote another colour type, bit depth or interlacing than asked, or when the decoders do
not both read back the pixels the encoder was given: an expected record then proves nothing.
"""
import struct
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

from PIL import Image, PngImagePlugin

# The real tools, not stand-ins that other folders on PATH may hold.
CONVERT = "/usr/bin/convert"
PNMTOPNG = "/usr/bin/pnmtopng"
PNGTOPNM = "/usr/bin/pngtopnm"

INDEXED, GREY, GREY_ALPHA, RGB, RGBA = 3, 0, 4, 2, 6
CHANNELS = {INDEXED: 1, GREY: 1, GREY_ALPHA: 2, RGB: 3, RGBA: 4}


@dataclass(frozen=True)
class Kind:
    name: str
    colour_type: int
    depth: int
    colours: int = 0  # palette entries, for indexed pictures


# Every colour type and bit depth a PNG file may have. Palettes of 2, 3 (short of the 4 that
# depth 2 allows), 16, 256 and 40 (short of 256) colours.
KINDS = [
    Kind("idx1", INDEXED, 1, 2), Kind("idx2", INDEXED, 2, 3), Kind("idx4", INDEXED, 4, 16),
    Kind("idx8", INDEXED, 8, 256), Kind("idx8s", INDEXED, 8, 40),
    Kind("g1", GREY, 1), Kind("g2", GREY, 2), Kind("g4", GREY, 4), Kind("g8", GREY, 8), Kind("g16", GREY, 16),
    Kind("ga8", GREY_ALPHA, 8), Kind("ga16", GREY_ALPHA, 16),
    Kind("rgb8", RGB, 8), Kind("rgb16", RGB, 16), Kind("rgba8", RGBA, 8), Kind("rgba16", RGBA, 16),
]
# What Pillow can write: no interlacing, no grey of 2 or 4 bits, nothing of 16 bits but grey.
PILLOW_KINDS = {"idx1", "idx2", "idx4", "idx8", "idx8s", "g1", "g8", "g16", "ga8", "rgb8", "rgba8"}


def size_of(kind):
    # 256 colours need 256 pixels; 13 pixels leave padding bits at the end of rows of 1, 2 and
    # 4 bits, and 11 rows fill every pass of the interlacing.
    return (17, 16) if kind.colours == 256 else (13, 11)


def palette_of(kind):
    # Distinct colours (red alone is a bijection of the index), in no sorted order.
    return [((i * 167 + 13) & 255, (i * 73 + 19) & 255, (255 - i * 5) & 255) for i in range(kind.colours)]


def source_samples(kind):
    """The pixels the encoder is given: per pixel a tuple of samples at the kind's depth (for
    indexed kinds the palette index)."""
    width, height = size_of(kind)
    top = kind.colours if kind.colour_type == INDEXED else 1 << kind.depth
    pixels = []
    for y in range(height):
        for x in range(width):
            n = y * width + x
            samples = []
            for c in range(CHANNELS[kind.colour_type]):
                if kind.colour_type == INDEXED:
                    # The first `top` pixels take every index once.
                    value = (n * 7 + n // top) % top
                elif kind.depth == 16:
                    # Low bytes of every value, so that rounding is told apart from the high byte.
                    value = ((n + 1) * 2654435761 + c * 40503) >> 7 & 0xFFFF
                else:
                    value = (n * 5 + y * 3 + c * 11 + x * y) % top
                samples.append(value)
            pixels.append(tuple(samples))
    return pixels


def to_eight(value, depth):
    return value >> 8 if depth == 16 else value * 255 // ((1 << depth) - 1)


def shown_rgb(kind, pixels):
    """What the picture shows, 8 bits a channel, alpha dropped."""
    if kind.colour_type == INDEXED:
        palette = palette_of(kind)
        return [palette[p[0]] for p in pixels]
    if kind.colour_type in (GREY, GREY_ALPHA):
        return [(to_eight(p[0], kind.depth),) * 3 for p in pixels]
    return [tuple(to_eight(v, kind.depth) for v in p[:3]) for p in pixels]


def write_netpbm(path, kind, pixels, channels, maxval):
    """A PGM (one channel) or PPM (three) of the given channels of each pixel."""
    width, height = size_of(kind)
    magic = b"P5" if len(channels) == 1 else b"P6"
    fmt = ">H" if maxval > 255 else ">B"
    body = b"".join(struct.pack(fmt, p[c]) for p in pixels for c in channels)
    path.write_bytes(magic + b"\n%d %d\n%d\n" % (width, height, maxval) + body)


def write_pam(path, kind, pixels):
    width, height = size_of(kind)
    tuple_type = {GREY: "GRAYSCALE", GREY_ALPHA: "GRAYSCALE_ALPHA", RGB: "RGB", RGBA: "RGB_ALPHA"}[kind.colour_type]
    maxval = (1 << kind.depth) - 1
    fmt = ">H" if maxval > 255 else ">B"
    header = (f"P7\nWIDTH {width}\nHEIGHT {height}\nDEPTH {CHANNELS[kind.colour_type]}\nMAXVAL {maxval}\n"
              f"TUPLTYPE {tuple_type}\nENDHDR\n")
    path.write_bytes(header.encode() + b"".join(struct.pack(fmt, v) for p in pixels for v in p))


def write_palette_ppm(path, kind, pixels):
    palette = palette_of(kind)
    write_netpbm(path, kind, [palette[p[0]] for p in pixels], (0, 1, 2), 255)


def encode_pillow(kind, pixels, _interlaced, target, _scratch):
    size = size_of(kind)
    if kind.colour_type == INDEXED:
        image = Image.new("P", size)
        image.putpalette([c for colour in palette_of(kind) for c in colour])
        image.putdata([p[0] for p in pixels])
    elif kind.colour_type == GREY:
        mode = {1: "1", 8: "L", 16: "I;16"}[kind.depth]
        image = Image.new(mode, size)
        image.putdata([p[0] * 255 if kind.depth == 1 else p[0] for p in pixels])
    else:
        image = Image.new({GREY_ALPHA: "LA", RGB: "RGB", RGBA: "RGBA"}[kind.colour_type], size)
        image.putdata(pixels)
    image.save(target)


def encode_imagemagick(kind, pixels, interlaced, target, scratch):
    source = scratch / "source.pam"
    if kind.colour_type == INDEXED:
        source = scratch / "source.ppm"
        write_palette_ppm(source, kind, pixels)
    else:
        write_pam(source, kind, pixels)
    options = ["-define", f"png:color-type={kind.colour_type}", "-define", f"png:bit-depth={kind.depth}"]
    if kind.colour_type == INDEXED:
        # Its background colour would join the palette and raise the depth.
        options += ["-define", "png:exclude-chunk=bKGD"]
    if interlaced:
        options += ["-interlace", "PNG"]
    subprocess.run([CONVERT, str(source), *options, str(target)], check=True)


def encode_pnmtopng(kind, pixels, interlaced, target, scratch):
    options = ["-interlace"] if interlaced else []
    source = scratch / "source.pnm"
    if kind.colour_type == INDEXED:
        # pnmtopng makes a palette of its own when there are few colours, of the least depth.
        write_palette_ppm(source, kind, pixels)
    else:
        maxval = (1 << kind.depth) - 1
        colour = (0, 1, 2) if kind.colour_type in (RGB, RGBA) else (0,)
        write_netpbm(source, kind, pixels, colour, maxval)
        # -force: the colour type of the input, even where a palette would be smaller.
        options.append("-force")
        if kind.colour_type in (GREY_ALPHA, RGBA):
            alpha = scratch / "alpha.pgm"
            write_netpbm(alpha, kind, pixels, (len(colour),), maxval)
            options.append(f"-alpha={alpha}")
    with open(target, "wb") as out:
        subprocess.run([PNMTOPNG, *options, str(source)], stdout=out, check=True)


ENCODERS = [("pil", encode_pillow), ("im", encode_imagemagick), ("pnm", encode_pnmtopng)]


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at = 8
    while at + 8 <= len(data):
        length, name = struct.unpack(">I4s", data[at:at + 8])
        yield name, data[at + 8:at + 8 + length]
        at += 12 + length


def header_and_palette(data):
    found = dict(chunks(data))
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", found[b"IHDR"])
    raw = found.get(b"PLTE", b"")
    palette = [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]
    return (width, height, depth, colour_type, interlace), palette


def read_pillow(path, kind):
    """Pillow's reading: palette indexes for an indexed file, else red, green, blue of 8 bits."""
    with Image.open(path) as image:
        image.load()
        values = list(image.getdata())
        mode = image.mode
    if mode == "P":
        return values
    if mode in ("I", "I;16", "I;16B"):
        # Pillow's conversion to RGB clips 16-bit grey at 255: the raw values are cut here.
        return [(v >> 8,) * 3 for v in values]
    if mode in ("1", "L"):
        return [(v,) * 3 for v in values]
    if mode == "LA":
        return [(v[0],) * 3 for v in values]
    if mode in ("RGB", "RGBA"):
        return [tuple(v[:3]) for v in values]
    raise ValueError(f"Pillow read {path.name} as mode {mode}, which this script does not know ({kind.name})")


def read_pngtopnm(path):
    """netpbm's reading, as red, green, blue of 8 bits."""
    data = subprocess.run([PNGTOPNM, str(path)], capture_output=True, check=True).stdout
    fields, at = [], 0
    while len(fields) < (3 if data[:2] == b"P4" else 4):
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    if magic == b"P4":
        row = (width + 7) // 8
        bits = [(data[at + y * row + x // 8] >> (7 - x % 8)) & 1 for y in range(height) for x in range(width)]
        return [(0, 0, 0) if b else (255, 255, 255) for b in bits]
    maxval = int(fields[3])
    size = 2 if maxval > 255 else 1
    channels = 3 if magic == b"P6" else 1
    count = width * height * channels
    values = struct.unpack(f">{count}{'H' if size == 2 else 'B'}", data[at:at + count * size])
    eight = [v >> 8 if maxval == 65535 else v * 255 // maxval for v in values]
    pixels = [tuple(eight[i:i + channels]) for i in range(0, count, channels)]
    return [p * 3 if channels == 1 else p for p in pixels]


def record_of(kind, indexes, palette, rgb):
    width, height = size_of(kind)
    if kind.colour_type == INDEXED:
        table = b"".join(bytes(c) for c in palette).ljust(768, b"\0")
        return 16, struct.pack("<iii", width * height, width, height) + bytes(indexes) + table
    pixels = b"".join(bytes((b, g, r)) for r, g, b in rgb)
    return 17, struct.pack("<iii", width * height * 3, width, height) + pixels


def make_case(kind, encoder, interlaced, folder):
    name = f"{encoder[0]}_{kind.name}{'i' if interlaced else ''}"
    target = folder / "png" / f"{name}.png"
    pixels = source_samples(kind)
    encoder[1](kind, pixels, interlaced, target, folder / "scratch")
    data = target.read_bytes()
    width, height = size_of(kind)
    header, palette = header_and_palette(data)
    asked = (width, height, kind.depth, kind.colour_type, int(interlaced))
    if header != asked:
        sys.exit(f"{name}: {encoder[0]} wrote IHDR (width, height, depth, colour type, interlace) {header}, "
                 f"asked for {asked}")
    shown = shown_rgb(kind, pixels)
    pillow = read_pillow(target, kind)
    indexes = pillow if kind.colour_type == INDEXED else None
    if indexes is not None:
        if len(palette) != kind.colours or max(indexes) >= len(palette):
            sys.exit(f"{name}: {len(palette)} palette entries for {kind.colours} colours, largest index {max(indexes)}")
        pillow = [palette[i] for i in indexes]
    if pillow != shown:
        sys.exit(f"{name}: Pillow does not read back the pixels {encoder[0]} was given")
    if read_pngtopnm(target) != shown:
        sys.exit(f"{name}: pngtopnm does not read back the pixels {encoder[0]} was given")
    entry_type, record = record_of(kind, indexes, palette, shown)
    (folder / "expected" / f"{name}.rec").write_bytes(record)
    what = f"{encoder[0]} colour type {kind.colour_type} depth {kind.depth}"
    what += f" {kind.colours} colours" if kind.colours else ""
    return f"{name} {entry_type} {what}{' interlaced' if interlaced else ''}"


def make_metadata_case(folder):
    """A small picture with much metadata, as editors and converters leave it: a compressed
    text chunk and a colour profile that each inflate to far more than the file's own bytes."""
    kind = Kind("rgb8", RGB, 8)
    name = "pil_meta"
    pixels = source_samples(kind)
    image = Image.new("RGB", size_of(kind))
    image.putdata(pixels)
    info = PngImagePlugin.PngInfo()
    info.add_text("XML:com.adobe.xmp", "".join(f"<rdf:li>step {i} of the edit history</rdf:li>\n" for i in range(9000)),
                  zip=True)
    target = folder / "png" / f"{name}.png"
    image.save(target, pnginfo=info, icc_profile=bytes(range(256)) * 1024)
    found = dict(chunks(target.read_bytes()))
    if b"zTXt" not in found or b"iCCP" not in found:
        sys.exit(f"{name}: Pillow wrote no zTXt or no iCCP chunk")
    if read_pillow(target, kind) != shown_rgb(kind, pixels) or read_pngtopnm(target) != shown_rgb(kind, pixels):
        sys.exit(f"{name}: Pillow or pngtopnm does not read back the pixels Pillow was given")
    entry_type, record = record_of(kind, None, [], shown_rgb(kind, pixels))
    (folder / "expected" / f"{name}.rec").write_bytes(record)
    return f"{name} {entry_type} pil colour type 2 depth 8 with {target.stat().st_size} bytes, of them a zTXt and an iCCP chunk"


def main():
    folder = Path(sys.argv[1])
    for sub in ("png", "expected", "scratch"):
        (folder / sub).mkdir(parents=True, exist_ok=True)
    lines = []
    for encoder in ENCODERS:
        for kind in KINDS:
            if encoder[0] == "pil" and kind.name not in PILLOW_KINDS:
                continue
            for interlaced in (False, True) if encoder[0] != "pil" else (False,):
                lines.append(make_case(kind, encoder, interlaced, folder))
    lines.append(make_metadata_case(folder))
    (folder / "cases.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
