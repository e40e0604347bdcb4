#!/usr/bin/env bash
# Builds the Linux tools, installs a copy of the tool as "h3bitmap" in build/sample, stores
# samples/Welcome.txt in h3bitmap.lod and lists what the archive holds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_deps "${BALEWORTH_DEPS[@]}"

cmake --preset linux
cmake --build --preset linux -j2

sample=build/sample
rm -rf "$sample"
mkdir -p "$sample"
cp build/linux/bin/baleworth "$sample/h3bitmap"
cp build/linux/bin/ReadMe.txt "$sample/ReadMe.txt"

"$sample/h3bitmap" /Silent samples/Welcome.txt
build/linux/bin/baleworth-lod list "$sample/h3bitmap.lod"
