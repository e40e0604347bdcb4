#!/usr/bin/env bash
# The Linux and the Windows tool must write byte-identical archives and backups. Runs the same
# sequence of stores with both builds, each on an archive of its own, and compares the
# archives, the backup folders and exit codes after every step; then both companions extract
# the same archive of pictures as BMP and as PNG files, which must be the same too, and add PNG
# files to it, which must give the same archives.
#   scripts/compare-builds.sh [LINUX_BIN_DIR] [WINDOWS_BUILD_DIR]
# (defaults: build/linux/bin, build/windows; the Windows tool runs under scripts/wine-run)
# The random inputs come from a seed, printed first; COMPARE_BUILDS_SEED=N repeats a run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_bin=${1:-$root/build/linux/bin}
windows_build=${2:-$root/build/windows}
windows_bin=$windows_build/bin
for tool in "$linux_bin/baleworth" "$linux_bin/baleworth-lod" "$windows_bin/baleworth.exe" \
  "$windows_bin/baleworth-lod.exe"; do
  [ -f "$tool" ] || { echo "compare-builds: $tool is not built" >&2; exit 1; }
done

seed=${COMPARE_BUILDS_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
[[ $seed =~ ^[0-9]+$ ]] || { echo "compare-builds: COMPARE_BUILDS_SEED must be a number, not '$seed'" >&2; exit 1; }
echo "compare-builds: seed $seed (COMPARE_BUILDS_SEED=$seed repeats this run)"

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-builds.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/inputs" "$work/linux" "$work/windows"
cp "$linux_bin/baleworth" "$work/linux/h3bitmap"
cp "$windows_bin/baleworth.exe" "$work/windows/h3bitmap.exe"
cp "$linux_bin/ReadMe.txt" "$work/linux/"
cp "$windows_bin/ReadMe.txt" "$work/windows/"

# Everything below happens in the inputs folder; the tools get relative names, as after a
# drop onto the exe.
cd "$work/inputs" || exit 1

# Inputs: compressible text, bytes zlib cannot shrink, one large file, odd names.
for i in $(seq 1 200); do echo "line $i of a text that compresses well"; done >notes.txt
python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(int(sys.argv[1])).randbytes(65536))' \
  "$seed" >noise.bin || exit 1
for i in $(seq 1 40000); do echo "row $i,$((i * 7 % 13)),$((i * 31 % 101))"; done >table.txt
printf 'short\r\n' >Short.TXT
printf 'at sign\n' >@name.txt
printf 'x' >a-name-far-too-long.txt

run_linux() { "$work/linux/h3bitmap" "$@" >/dev/null 2>&1; }
run_windows() { "$root/scripts/wine-run" "$windows_build/wineprefix" "$work/windows/h3bitmap.exe" "$@" >/dev/null 2>&1; }
# The companions, each started in its build's folder, where its archive is.
run_lod_linux() { (cd "$work/linux" && "$linux_bin/baleworth-lod" "$@" >/dev/null 2>&1); }
run_lod_windows() {
  (cd "$work/windows" && "$root/scripts/wine-run" "$windows_build/wineprefix" "$windows_bin/baleworth-lod.exe" "$@" \
    >/dev/null 2>&1)
}
backups_differ() {
  local linux="$work/linux/$1 Backup" windows="$work/windows/$1 Backup"
  [ -e "$linux" ] || [ -e "$windows" ] || return 1
  ! diff -r "$linux" "$windows" >/dev/null 2>&1
}

passed=0
failed=0
# run_both ARCHIVE LINUX_RUNNER WINDOWS_RUNNER ARGUMENTS...: runs both builds, and leaves their
# exit codes and whether the Linux build's copy of the archive changed in the variables below.
run_both() {
  local archive=$1 linux_runner=$2 windows_runner=$3
  shift 3
  if [ -f "$work/linux/$archive" ]; then
    cp "$work/linux/$archive" "$work/before.lod"
  else
    : >"$work/before.lod"
  fi
  "$linux_runner" "$@"
  linux_status=$?
  "$windows_runner" "$@"
  windows_status=$?
  changed=keeps
  cmp -s "$work/before.lod" "$work/linux/$archive" || changed=changes
}

# verdict NAME changes|keeps ARCHIVE: after run_both, the builds must agree on the exit code,
# the archive and its backups, and the archive must have changed (or not) as expected, so that
# two builds failing alike cannot pass as agreeing.
verdict() {
  local name=$1 expect=$2 archive=$3
  if [ "$linux_status" != "$windows_status" ]; then
    echo "FAIL $name: exit codes differ (Linux $linux_status, Windows $windows_status)"
    failed=$((failed + 1))
  elif ! cmp "$work/linux/$archive" "$work/windows/$archive"; then
    echo "FAIL $name: archives differ"
    failed=$((failed + 1))
  elif backups_differ "$archive"; then
    echo "FAIL $name: backup folders differ"
    failed=$((failed + 1))
  elif [ "$changed" != "$expect" ]; then
    echo "FAIL $name: the archive $changed, expected it $expect"
    failed=$((failed + 1))
  else
    echo "ok   $name"
    passed=$((passed + 1))
  fi
}

# step NAME changes|keeps ARGUMENTS...: a drop on both builds' tools.
step() {
  local name=$1 expect=$2
  shift 2
  run_both h3bitmap.lod run_linux run_windows "$@"
  verdict "$name" "$expect" h3bitmap.lod
}

# lod_step NAME changes|keeps ARGUMENTS...: both companions on pictures.lod in their folders.
lod_step() {
  local name=$1 expect=$2
  shift 2
  run_both pictures.lod run_lod_linux run_lod_windows "$@"
  verdict "$name" "$expect" pictures.lod
}

step "first store creates the archive" changes /Silent notes.txt
step "incompressible bytes" changes /Silent noise.bin
step "a large file" changes /Silent table.txt
step "mixed-case name" changes /Silent Short.TXT
cp table.txt notes.txt
step "replacing keeps a backup" changes /Silent notes.txt
printf 'third version\n' >notes.txt
step "replacing again without backup" changes /Silent /NoBackup notes.txt
printf 'fourth version\n' >notes.txt
step "replacing with the backup overwritten" changes /Silent /OverwriteBackup notes.txt
step "an at sign is taken off once" changes /Silent @@name.txt
step "a missing input leaves the archive alone" keeps /Silent absent.txt
step "a name too long leaves the archive alone" keeps /Silent a-name-far-too-long.txt

# Pictures written by other programs go through the picture route; the second drop of a name
# replaces the record and backs the old one up as a BMP file.
fixtures=$root/tests/fixtures
cp "$fixtures/bmp/netpbm_8bit.bmp" Tree.BMP
step "an 8-bit BMP becomes a picture record" changes /Silent Tree.BMP
cp "$fixtures/bmp/magick_v5_565.bmp" tree.bmp
step "a 16-bit BMP replaces it, the old one backed up" changes /Silent tree.bmp
cp "$fixtures/bmp/rle4_topdown.bmp" Run.bmp
step "a top-down run-length BMP" changes /Silent Run.bmp
cp "$fixtures/pcx/netpbm_16colour.pcx" Sky.PCX
step "a 16-colour PCX" changes /Silent Sky.PCX
cp "$fixtures/pcx/magick_256colour.pcx" sky.pcx
step "a 256-colour PCX replaces it, the old one backed up" changes /Silent sky.pcx
cp "$fixtures/pcx/odd_width.pcx" Odd.pcx
step "a PCX that is refused leaves the archive alone" keeps /Silent Odd.pcx

# An object package: its sprite definition and mask become three entries, its line goes to
# the object list file beside the executable.
python3 - <<'PACKAGE'
import struct, zlib
name, members = b"Castle", [(b".def", b"DEF\0" + bytes(range(256)) * 40), (b".msk", bytes(6) + b"\xff" * 30),
                            (b".txt", b"Castle\t0\t1\r\n")]
out = b"\0".join(name + extension + zlib.compress(data, 6) for extension, data in members)
out += struct.pack("<i", len(members[0][1])) + name + b".def" + struct.pack("<i", len(members[1][1])) + name + b".msk"
open("Castle.obj", "wb").write(out + struct.pack("<i", len(members[2][1])))
PACKAGE
step "an object package" changes /Silent Castle.obj
step "the same package again: same bytes, its entries backed up" keeps /Silent Castle.obj
# A package whose line has no line break, then another: the next line starts on its own.
python3 - <<'PACKAGES'
import struct, zlib
for name, line in ((b"Keep", b"Keep\t0\t1"), (b"Tower", b"Tower\t1\t0\r\n")):
    members = [(b".def", b"DEF\0" + name * 50), (b".msk", bytes(6) + b"\xff" * 30), (b".txt", line)]
    out = b"\0".join(name + extension + zlib.compress(data, 6) for extension, data in members)
    out += struct.pack("<i", len(members[0][1])) + name + b".def" + struct.pack("<i", len(members[1][1])) + name + b".msk"
    open(name.decode() + ".obj", "wb").write(out + struct.pack("<i", len(members[2][1])))
PACKAGES
step "a package whose line has no line break" changes /Silent Keep.obj
step "a package after it" changes /Silent Tower.obj
list=$work/linux/Tarnvale/Objects/Baleworth.txt
if ! cmp -s "$list" "$work/windows/Tarnvale/Objects/Baleworth.txt"; then
  echo "FAIL the object list files differ"
  failed=$((failed + 1))
elif [ "$(grep -c Castle "$list")" != 1 ] || ! grep -q "$(printf 'Keep\t0\t1\r')" "$list"; then
  echo "FAIL the object list lists an object twice or glues two lines: $(od -c "$list" | tail -5)"
  failed=$((failed + 1))
else
  echo "ok   the object list: each object once, each line on its own"
  passed=$((passed + 1))
fi

# A ".pcx" entry that another tool stored as a plain PCX file, not as a picture record: a
# picture dropped over it backs it up as its bytes.
python3 - "$fixtures/pcx/netpbm_16colour.pcx" "$work/linux/h3bitmap.lod" "$work/windows/h3bitmap.lod" <<'RAWPCX'
import struct, sys
content = open(sys.argv[1], "rb").read()
table = struct.pack("<16siiii", b"Raw.pcx", 92 + 32, len(content), 0, 0)
for path in sys.argv[2:]:
    with open(path, "wb") as f:
        f.write(b"LOD\0" + struct.pack("<ii", 200, 1) + bytes(80) + table + content)
RAWPCX
cp "$fixtures/bmp/netpbm_8bit.bmp" Raw.bmp
step "a picture over a raw PCX entry, which is backed up as it is" changes /Silent Raw.bmp
if ! cmp -s "$fixtures/pcx/netpbm_16colour.pcx" "$work/linux/h3bitmap.lod Backup/Raw.pcx"; then
  echo "FAIL the raw PCX entry was not backed up as it was"
  failed=$((failed + 1))
fi

# An archive of one 8-bit and one 24-bit picture record (odd widths, so rows need padding in
# BMP files), laid out by hand; both tools extract it to BMP files, and to PNG files.
python3 - "$work/pictures.lod" <<'PICTURES'
import struct, sys
def record(width, height, depth):
    pixels = bytes((x * 7 + y * 13) % 256 for y in range(height) for x in range(width * depth))
    palette = bytes((i * 3 + c * 85) % 256 for i in range(256) for c in range(3)) if depth == 1 else b""
    return struct.pack("<iii", len(pixels), width, height) + pixels + palette
entries = [(b"eight.pcx", record(5, 3, 1), 16), (b"true.pcx", record(7, 2, 3), 17)]
offset, table, data = 92 + 32 * len(entries), b"", b""
for name, content, kind in entries:
    table += struct.pack("<16siiii", name, offset, len(content), kind, 0)
    data += content
    offset += len(content)
with open(sys.argv[1], "wb") as f:
    f.write(b"LOD\0" + struct.pack("<ii", 200, len(entries)) + bytes(80) + table + data)
PICTURES
# extraction NAME KIND [OPTION...]: both companions extract the picture archive into folders of
# their own, linux-KIND and windows-KIND, which must hold the same two files.
extraction() {
  local name=$1 kind=$2
  shift 2
  run_lod_linux extract "$@" --into "../linux-$kind" ../pictures.lod
  linux_status=$?
  run_lod_windows extract "$@" --into "../windows-$kind" ../pictures.lod
  windows_status=$?
  if [ "$linux_status" != 0 ] || [ "$windows_status" != 0 ]; then
    echo "FAIL $name: exit codes Linux $linux_status, Windows $windows_status"
    failed=$((failed + 1))
  elif ! diff -r "$work/linux-$kind" "$work/windows-$kind" || [ "$(ls "$work/linux-$kind" | wc -l)" != 2 ]; then
    echo "FAIL $name: the files differ"
    failed=$((failed + 1))
  else
    echo "ok   $name"
    passed=$((passed + 1))
  fi
}
extraction "extracting pictures gives the same BMP files" bmp
extraction "extracting pictures as PNG gives the same PNG files" png --png

# PNG files made by other programs, and the two just extracted, added by both companions, each
# to its own copy of the picture archive: the same archive and backups, and the extracted two
# give back their records byte for byte.
cp "$work/pictures.lod" "$work/linux/pictures.lod"
cp "$work/pictures.lod" "$work/windows/pictures.lod"
cp "$work/linux-png/eight.png" "$work/linux-png/true.png" .
/usr/bin/python3 - <<'PILLOW' || exit 1
from PIL import Image
size = (13, 7)
indexed = Image.new("P", size)
indexed.putpalette([(i * 41 + c * 90) % 256 for i in range(16) for c in range(3)])
indexed.putdata([(x * 3 + y * 5) % 16 for y in range(7) for x in range(13)])
indexed.save("indexed4.png")
grey = Image.new("I;16", size)
grey.putdata([(x * 4099 + y * 9001) % 65536 for y in range(7) for x in range(13)])
grey.save("grey16.png")
rgba = Image.new("RGBA", size)
rgba.putdata([(x * 19 % 256, y * 37 % 256, (x * y) % 256, (x + y) * 20 % 256) for y in range(7) for x in range(13)])
rgba.save("rgba8.png")
PILLOW
/usr/bin/convert -size 13x7 gradient:black-white -define png:color-type=0 -define png:bit-depth=8 grey8.png &&
  /usr/bin/convert -size 13x7 gradient:gray20-white \( -size 13x7 gradient:white-black \) -alpha off \
    -compose copy_opacity -composite -define png:color-type=4 -define png:bit-depth=8 greyalpha.png &&
  /usr/bin/convert -size 13x7 gradient:red-blue -depth 16 -interlace PNG -define png:color-type=2 \
    -define png:bit-depth=16 rgb16.png || exit 1
lod_step "PNG files of other programs and the extracted ones" changes \
  add pictures.lod ../inputs/eight.png ../inputs/true.png ../inputs/indexed4.png ../inputs/grey8.png \
  ../inputs/grey16.png ../inputs/greyalpha.png ../inputs/rgba8.png ../inputs/rgb16.png
if python3 - "$work/pictures.lod" "$work/linux/pictures.lod" <<'SAME'
import struct, sys, zlib
def records(path):
    data = open(path, "rb").read()
    found = {}
    for i in range(struct.unpack_from("<i", data, 8)[0]):
        name, offset, size, kind, packed = struct.unpack_from("<16siiii", data, 92 + 32 * i)
        stored = data[offset:offset + (packed or size)]
        found[name.rstrip(b"\0").decode()] = (kind, zlib.decompress(stored) if packed else stored)
    return found
before, after = records(sys.argv[1]), records(sys.argv[2])
for name in ("eight.pcx", "true.pcx"):
    if after.get(name) != before[name]:
        sys.exit(f"FAIL {name}: extracted as PNG and added back, it is not the record it was")
if len(after) != 8:
    sys.exit(f"FAIL adding PNG files: {len(after)} entries, expected 8")
SAME
then
  echo "ok   the extracted PNG files give back their records byte for byte"
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi
printf 'not a PNG file' >broken.png
lod_step "a PNG file that does not decode leaves the archive alone" keeps add pictures.lod ../inputs/broken.png

echo "compare-builds: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
