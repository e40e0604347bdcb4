#!/usr/bin/env bash
# Runs every picture fixture and a few other inputs through both builds' tools and keeps what
# they leave: archives, backups, extracted files, listings, messages and exit codes. Two runs
# from different revisions must give the same folder, which shows that a change of the code
# left the tools' behaviour alone:
#   scripts/fixture-outputs.sh OUT_DIR [LINUX_BIN_DIR] [WINDOWS_BUILD_DIR]
#   diff -r BEFORE_DIR AFTER_DIR
# (defaults: build/linux/bin, build/windows; a missing Windows build is skipped with a note)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: fixture-outputs.sh OUT_DIR [LINUX_BIN_DIR] [WINDOWS_BUILD_DIR]" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)
rm -f "$out/inputs.txt"
linux_bin=${2:-$root/build/linux/bin}
windows_build=${3:-$root/build/windows}

work=$(mktemp -d "${TMPDIR:-/tmp}/fixture-outputs.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The inputs, by plain names, in the order they are stored. Each is stored twice, so that the
# second store replaces the first and makes a backup.
# Fixture names are longer than an entry's name may be: each gets a short one, in the order
# of the fixtures' names.
mkdir "$work/inputs"
n=100
for fixture in "$root"/tests/fixtures/bmp/*.bmp "$root"/tests/fixtures/pcx/*.pcx "$root"/tests/fixtures/bad/*/*; do
  n=$((n + 1))
  cp "$fixture" "$work/inputs/f$n.${fixture##*.}"
  echo "f$n.${fixture##*.}: ${fixture#"$root"/}" >>"$out/inputs.txt"
done
for i in $(seq 1 300); do echo "line $i of a text"; done >"$work/inputs/notes.txt"
printf 'x' >"$work/inputs/a-name-far-too-long.txt"
printf 'BM' >"$work/inputs/cut.bmp"
printf '\x0a\x05\x01\x08' >"$work/inputs/cut.pcx"
inputs=$(cd "$work/inputs" && ls)

# run LOG COMMAND...: the command's output and exit code, with the work folder's path replaced
# so that runs from different folders compare equal, and so are the code addresses some
# messages end in, which move whenever the code does.
run() {
  local log=$1
  shift
  "$@" >"$work/output" 2>&1
  echo "exit $?: ${*##*/}" >>"$log"
  sed -E "s|$work|WORK|g; s/ at [0-9A-F]{6,16}\$/ at ADDRESS/" "$work/output" | tr -d '\r' >>"$log"
}

# outputs_of NAME DROP_TOOL LISTING_TOOL [RUNNER...]
outputs_of() {
  local name=$1 drop=$2 lod=$3
  shift 3
  local runner=("$@") folder="$work/$name" log="$out/$name/messages.txt"
  rm -rf "$folder" "$out/$name"
  mkdir -p "$folder" "$out/$name"
  cp "$drop" "$folder/h3bitmap${drop##*baleworth}"
  cp "$(dirname "$drop")/ReadMe.txt" "$folder/"
  cp "$work"/inputs/* "$folder/"
  cd "$folder" || exit 1
  for pass in 1 2; do
    for input in $inputs; do
      run "$log" "${runner[@]}" "./h3bitmap${drop##*baleworth}" "$input"
    done
  done
  run "$log" "${runner[@]}" "$lod" list h3bitmap.lod
  run "$log" "${runner[@]}" "$lod" check h3bitmap.lod
  run "$log" "${runner[@]}" "$lod" extract h3bitmap.lod --into extracted
  run "$log" "${runner[@]}" "$lod" remove h3bitmap.lod notes.txt
  run "$log" "${runner[@]}" "$lod" compact h3bitmap.lod
  cp -r h3bitmap.lod "h3bitmap.lod Backup" extracted "$out/$name/" 2>/dev/null
  cd "$root" || exit 1
}

outputs_of linux "$linux_bin/baleworth" "$linux_bin/baleworth-lod"
if [ -f "$windows_build/bin/baleworth.exe" ]; then
  outputs_of windows "$windows_build/bin/baleworth.exe" "$windows_build/bin/baleworth-lod.exe" \
    "$root/scripts/wine-run" "$windows_build/wineprefix"
else
  echo "fixture-outputs: no Windows build in $windows_build; only the Linux tools ran" >&2
fi
echo "fixture-outputs: $(find "$out" -type f | wc -l) files in $out"
