#!/usr/bin/env bash
# Installs what the Linux tools need (and fetches libspng's source), builds only the tools (preset linux-tools), installs them
# into build/sample/bin, links the drop tool as build/sample/game/h3bitmap, stores the three
# samples (a text, an 8-bit picture and an object package) and lists what the archive holds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_deps "${BALEWORTH_TOOL_DEPS[@]}"
ensure_spng_source

jobs=${BALEWORTH_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset linux-tools >/dev/null
cmake --build --preset linux-tools -j"$jobs"

sample=$PWD/build/sample
rm -rf "$sample"
cmake --install build/linux-tools --prefix "$sample"

# The drop tool works on the archive named like itself: a link "h3bitmap" in the game's folder
# works on h3bitmap.lod there.
game=$sample/game
mkdir -p "$game"
ln -s ../bin/baleworth "$game/h3bitmap"
for input in samples/Welcome.txt samples/Banner.bmp samples/Signpost.obj; do
  echo "Storing $input"
  # The drop tool always exits 0 and reports a failure as text.
  failure=$("$game/h3bitmap" /Silent "$input" 2>&1 >/dev/null)
  [ -z "$failure" ] || { echo "$failure" >&2; exit 1; }
done

echo
"$sample/bin/baleworth-lod" list "$game/h3bitmap.lod"
echo
echo "The object list file $game/Tarnvale/Objects/Baleworth.txt now reads:"
cat "$game/Tarnvale/Objects/Baleworth.txt"
