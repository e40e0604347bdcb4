#!/usr/bin/env bash
# The Linux and the Windows tool must write byte-identical archives and backups. Runs the same
# sequence of stores with both builds, each on an archive of its own, and compares the
# archives, the backup folders and exit codes after every step; then both listing tools
# extract the same archive of pictures, and their files must be the same too.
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
backups_differ() {
  local linux="$work/linux/h3bitmap.lod Backup" windows="$work/windows/h3bitmap.lod Backup"
  [ -e "$linux" ] || [ -e "$windows" ] || return 1
  ! diff -r "$linux" "$windows" >/dev/null 2>&1
}

passed=0
failed=0
# step NAME changes|keeps ARGUMENTS...: also checks that the archive did (or did not) change,
# so that two builds failing alike cannot pass as agreeing.
step() {
  local name=$1 expect=$2 linux_status windows_status changed=keeps
  shift 2
  if [ -f "$work/linux/h3bitmap.lod" ]; then
    cp "$work/linux/h3bitmap.lod" "$work/before.lod"
  else
    : >"$work/before.lod"
  fi
  run_linux "$@"
  linux_status=$?
  run_windows "$@"
  windows_status=$?
  cmp -s "$work/before.lod" "$work/linux/h3bitmap.lod" || changed=changes
  if [ "$linux_status" != "$windows_status" ]; then
    echo "FAIL $name: exit codes differ (Linux $linux_status, Windows $windows_status)"
    failed=$((failed + 1))
  elif ! cmp "$work/linux/h3bitmap.lod" "$work/windows/h3bitmap.lod"; then
    echo "FAIL $name: archives differ"
    failed=$((failed + 1))
  elif backups_differ; then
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
# BMP files), laid out by hand; both tools extract it to BMP files.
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
"$linux_bin/baleworth-lod" extract ../pictures.lod --into ../linux-extract >/dev/null 2>&1
linux_status=$?
"$root/scripts/wine-run" "$windows_build/wineprefix" "$windows_bin/baleworth-lod.exe" extract ../pictures.lod \
  --into ../windows-extract >/dev/null 2>&1
windows_status=$?
if [ "$linux_status" != 0 ] || [ "$windows_status" != 0 ]; then
  echo "FAIL extracting pictures: exit codes Linux $linux_status, Windows $windows_status"
  failed=$((failed + 1))
elif ! diff -r "$work/linux-extract" "$work/windows-extract" || [ "$(ls "$work/linux-extract" | wc -l)" != 2 ]; then
  echo "FAIL extracting pictures: the BMP files differ"
  failed=$((failed + 1))
else
  echo "ok   extracting pictures gives the same BMP files"
  passed=$((passed + 1))
fi

echo "compare-builds: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
