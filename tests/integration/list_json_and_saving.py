#!/usr/bin/env python3
"""baleworth-lod's JSON listing, read by Python's own parser and held against the archive's
table as an independent reader sees it; and check's "compact would save" against what compact
then saves."""

import json
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

LOD_TOOL = os.path.abspath(sys.argv[1])
# A name in the archive's 8-bit code page: JSON gives its bytes as the characters U+0080 to U+00FF.
ACCENTED = b"\xe9t\xe9.txt"


def lod(folder, *arguments, expect=0):
    result = subprocess.run([LOD_TOOL, *arguments], cwd=folder, capture_output=True)
    if result.returncode != expect:
        sys.exit(f"{arguments}: exit {result.returncode}, expected {expect}: {result.stderr!r}")
    return result.stdout.decode("utf-8")


def table(path):
    with open(path, "rb") as file:
        data = file.read()
    count = struct.unpack_from("<i", data, 8)[0]
    records = []
    for i in range(count):
        name, offset, size, kind, packed = struct.unpack_from("<16s4i", data, 92 + 32 * i)
        records.append({"name": name.split(b"\0")[0].decode("latin-1"), "offset": offset, "size": size,
                        "type": kind, "packedSize": packed})
    return records, len(data)


def bmp8(width, height, seed):
    rng = random.Random(seed)
    stride = (width + 3) // 4 * 4
    pixels = bytes(rng.randrange(256) for _ in range(stride * height))
    palette = bytes(rng.randrange(256) for _ in range(256 * 4))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 0, 0, 256, 0)
    return header + info + palette + pixels


def main():
    with tempfile.TemporaryDirectory() as folder:
        def put(name, data):
            with open(os.path.join(os.fsencode(folder), os.fsencode(name)), "wb") as file:
                file.write(data)

        put("Tree.bmp", bmp8(6, 5, 1))
        put("notes.txt", b"first notes " * 400)
        put(ACCENTED, b"accented name")
        put("view.def", b"\x43\0\0\0" + bytes(random.Random(2).randrange(256) for _ in range(3000)))
        lod(folder, "add", "h3.lod", "Tree.bmp", "notes.txt", "view.def", ACCENTED)
        # Replaced and removed entries leave room that compact takes back.
        put("notes.txt", b"second notes, longer " * 500)
        lod(folder, "add", "h3.lod", "notes.txt")
        lod(folder, "remove", "h3.lod", "view.def")

        listing = json.loads(lod(folder, "list", "--json", "h3.lod"))
        records, size = table(os.path.join(folder, "h3.lod"))
        assert listing["archiveBytes"] == size, listing
        listed = listing["entries"]
        assert [entry["name"] for entry in listed] == [record["name"] for record in records], listed
        for entry, record in zip(listed, records):
            for key in ("offset", "size", "type", "packedSize"):
                assert entry[key] == record[key], (key, entry, record)
        kinds = {entry["name"]: entry["kind"] for entry in listed}
        assert kinds == {"Tree.pcx": "picture 8-bit", "notes.txt": "text", "\xe9t\xe9.txt": "text"}, kinds
        tree = next(entry for entry in listed if entry["name"] == "Tree.pcx")
        assert (tree["width"], tree["height"]) == (6, 5), tree
        assert all("width" not in entry for entry in listed if entry["name"] != "Tree.pcx"), listed

        filtered = json.loads(lod(folder, "list", "--json", "h3.lod", "*.TXT"))
        assert sorted(entry["name"] for entry in filtered["entries"]) == ["notes.txt", "\xe9t\xe9.txt"], filtered

        checked = lod(folder, "check", "h3.lod").splitlines()
        assert checked[0] == "no problems found", checked
        would = re.fullmatch(r"compact would save (\d+) bytes?", checked[-1])
        assert would, checked
        assert int(would.group(1)) > 0, checked
        compacted = lod(folder, "compact", "h3.lod")
        saved = re.fullmatch(r"Compacted: (\d+) bytes before, (\d+) after, (\d+) saved\n", compacted)
        assert saved, compacted
        assert int(saved.group(3)) == int(would.group(1)), (checked, compacted)
        assert os.path.getsize(os.path.join(folder, "h3.lod")) == size - int(would.group(1))
        assert lod(folder, "check", "h3.lod").splitlines()[-1] == "compact would save 0 bytes"
    print("JSON listing and compaction saving agree")


main()
