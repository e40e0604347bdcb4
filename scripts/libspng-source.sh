#!/usr/bin/env bash
# Puts libspng's source, the PNG codec of baleworth-lod, into build/deps/libspng-0.7.3/, taken
# from Debian's source package so that the Linux and the Windows build compile the same files.
# apt checks the package against the suite's signed index; the two files the build compiles are
# checked besides against cmake/libspng.sha256, every time, so that a folder changed after the
# fetch is fetched again rather than compiled.
#   scripts/libspng-source.sh      (needs apt-get and dpkg-source: package dpkg-dev)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
ensure_spng_source
