"""Writes the benchmark inputs into a folder, all from one seed:
python3 inputs.py SEED FOLDER"""
import os
import random
import struct
import sys
import zlib

from PIL import Image, ImageChops, ImageDraw

seed, folder = int(sys.argv[1]), sys.argv[2]
rng = random.Random(seed)


def put(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def text_like(size):
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(500)]
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(12)) + b"\r\n"
    return bytes(out[:size])


def archive(entries):
    """An archive of `entries` small text entries, laid out as the game's archives are: the
    table area has room for at least 10000 records and the data follows it."""
    slots = max(entries, 10000)
    names = sorted(b"entry%06d.txt" % i for i in range(entries))
    data_start = 92 + 32 * slots
    table, data = bytearray(), bytearray()
    for name in names:
        content = b"data of " + name + b"\r\n"
        table += struct.pack("<16siiii", name, data_start + len(data), len(content), 2, 0)
        data += content
    table += bytes(32 * (slots - entries))
    return b"LOD\0" + struct.pack("<ii", 200, entries) + bytes(80) + bytes(table) + bytes(data)


def bmp(width, height, bits, pixels, palette=b"", compression=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def picture24(side):
    """Noise in one half, smooth gradients in the other: zlib has real work in both."""
    stride = (side * 3 + 3) & ~3
    noise = rng.randbytes(stride * side // 2)
    smooth = bytearray()
    for y in range(side - side // 2):
        row = bytes(((x // 3 + y) // 4) % 256 for x in range(side * 3))
        smooth += row + bytes(stride - side * 3)
    return bmp(side, side, 24, noise + bytes(smooth))


def game_picture(side):
    """Drawn like game art: soft gradients, flat shapes with hard edges and a textured centre,
    so that zlib packs it to about a fifth, as it does the game's own pictures."""
    ramp = Image.linear_gradient("L").resize((side, side), Image.BILINEAR)
    picture = Image.merge("RGB", (ramp, ramp.rotate(90), Image.radial_gradient("L").resize((side, side))))
    draw = ImageDraw.Draw(picture)
    for i in range(60):
        x, y = rng.randrange(side), rng.randrange(side)
        box = (x, y, x + rng.randint(side // 32, side // 4), y + rng.randint(side // 32, side // 4))
        colour = tuple(rng.randrange(256) for _ in range(3))
        (draw.rectangle if i % 2 else draw.ellipse)(box, fill=colour)
    half = side // 2
    grain = Image.frombytes("L", (half, half), bytes(b & 0x07 for b in rng.randbytes(half * half)))
    box = (side // 4, side // 4, side // 4 + half, side // 4 + half)
    texture = Image.merge("RGB", (grain, grain.rotate(90), grain.rotate(180)))
    picture.paste(ImageChops.add(picture.crop(box), texture, offset=-4), box)
    return picture


def rle8_picture(side):
    palette = b"".join(bytes((i, 255 - i, (i * 7) % 256, 0)) for i in range(256))
    out = bytearray()
    for y in range(side):
        x = 0
        while x < side:
            value = ((x // 16) + (y // 16)) % 256
            run = min(16 - x % 16, side - x)
            out += bytes((run, value))
            x += run
        out += b"\0\0"
    out[-2:] = b"\0\1"
    return bmp(side, side, 8, bytes(out), palette, compression=1)


def pcx_encode(line):
    out, i = bytearray(), 0
    while i < len(line):
        v, run = line[i], 1
        while run < 48 and i + run < len(line) and line[i + run] == v:
            run += 1
        if run > 1 or v >= 0xC0:
            out += bytes((0xC0 + run, v))
        else:
            out.append(v)
        i += run
    return out


def pcx24(side):
    header = bytearray(128)
    header[0:4] = bytes((10, 5, 1, 8))
    struct.pack_into("<HHHHHH", header, 4, 0, 0, side - 1, side - 1, 72, 72)
    header[65] = 3
    struct.pack_into("<HH", header, 66, side, 1)
    out = bytearray(header)
    for y in range(side):
        if y < side // 2:
            line = rng.randbytes(3 * side)
        else:
            line = bytes(((x // 64 + y) % 256 for x in range(3 * side)))
        out += pcx_encode(line)
    return bytes(out)


def object_package(name, definition, mask, text):
    members = [(b".def", definition), (b".msk", mask), (b".txt", text)]
    out = bytearray()
    for i, (extension, content) in enumerate(members):
        out += (b"\0" if i else b"") + name + extension + zlib.compress(content, 6)
    out += struct.pack("<i", len(definition)) + name + b".def"
    out += struct.pack("<i", len(mask)) + name + b".msk"
    out += struct.pack("<i", len(text))
    return bytes(out)


put("mixed32.bin", text_like(16 << 20) + rng.randbytes(16 << 20))
put("small.txt", text_like(1024))
for entries in (100, 1000, 10000, 50000):
    put("table%d.lod" % entries, archive(entries))
put("picture24.bmp", picture24(2048))
put("picture8rle.bmp", rle8_picture(2048))
put("picture24.pcx", pcx24(2048))
definition = b"DEF\0" + text_like(1 << 20) + rng.randbytes(1 << 20)
put("Castle.obj", object_package(b"Castle", definition, rng.randbytes(6) + bytes(2000), b"Castle\t0\t1\r\n"))
put("large24.bmp", picture24(4096))
put("random200.bin", rng.randbytes(200 * 1000 * 1000))
# Drawn last, so that the inputs before it stay the ones the seed always gave.
game = game_picture(2048)
game.save(os.path.join(folder, "game24.bmp"))
game.save(os.path.join(folder, "game24.png"))
