# Debian packages the Linux and Windows builds and their tests need, and a function that
# installs the missing ones. Sourced by the other scripts; the one list to edit when a dependency changes.

# Enough to build the two Linux tools (scripts/try-sample.sh): about 90 MB to download on a
# minimal Debian, against some 460 MB for the full list below. dpkg-dev unpacks libspng's
# source package (ensure_spng_source below).
BALEWORTH_TOOL_DEPS=(
  g++
  cmake
  ninja-build
  zlib1g-dev
  dpkg-dev
)

# Everything the tests and the Windows cross build need besides.
BALEWORTH_DEPS=(
  "${BALEWORTH_TOOL_DEPS[@]}"
  build-essential
  libgtest-dev
  googletest
  python3
  strace
  g++-mingw-w64-x86-64
  libz-mingw-w64-dev
  wine
  wine64
  xvfb
  netpbm
  python3-pil
  imagemagick
  clang
  libclang-rt-14-dev
)

# Runs the command as root: directly when root (as CI runs), otherwise through sudo.
run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
    return
  fi
  command -v sudo >/dev/null 2>&1 || { echo "need root or sudo to run: $*" >&2; return 1; }
  sudo "$@"
}

# Installs what `dpkg -s` does not find; runs apt only when something is missing.
ensure_deps() {
  local missing=() package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing: ${missing[*]}"
  run_as_root env DEBIAN_FRONTEND=noninteractive apt-get update &&
    run_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# libspng, baleworth-lod's PNG codec, is compiled from Debian's source package: the static Linux
# tools and the Windows build need its source, and both must compile the same files.
BALEWORTH_SPNG_PACKAGE=libspng=0.7.3-3
BALEWORTH_SPNG_DIR=build/deps/libspng-0.7.3
BALEWORTH_SPNG_APT_SOURCE=/etc/apt/sources.list.d/baleworth-src.sources

# Whether the folder holds the files the pinned sums name, unchanged.
spng_source_sound() {
  local folder=$1 sums=$2
  [ -f "$folder/spng/spng.c" ] && (cd "$folder" && sha256sum --check --quiet --status "$sums")
}

# Adds a deb-src entry for this machine's own suite when apt knows no source of the package, and
# reads that entry's index alone. apt then checks what it fetches against the signed index.
ensure_spng_apt_source() {
  apt-get source --print-uris --only-source "$BALEWORTH_SPNG_PACKAGE" >/dev/null 2>&1 && return 0
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$suite" ] || { echo "cannot tell this machine's Debian suite from /etc/os-release" >&2; return 1; }
  echo "Adding the source entry $BALEWORTH_SPNG_APT_SOURCE for Debian $suite"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: $suite" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    run_as_root tee "$BALEWORTH_SPNG_APT_SOURCE" >/dev/null &&
    run_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -o Dir::Etc::sourcelist="$BALEWORTH_SPNG_APT_SOURCE" \
      -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0
}

# Puts libspng's source into $BALEWORTH_SPNG_DIR below the project root (the folder this file
# lies in, one up), fetched again whenever it is missing or differs from the pinned sums.
ensure_spng_source() {
  local root target sums work
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  target=$root/$BALEWORTH_SPNG_DIR sums=$root/cmake/libspng.sha256
  spng_source_sound "$target" "$sums" && return 0
  ensure_deps dpkg-dev && ensure_spng_apt_source || return 1
  work=$(mktemp -d "${TMPDIR:-/tmp}/libspng.XXXXXX")
  if (cd "$work" && apt-get source --only-source "$BALEWORTH_SPNG_PACKAGE" >apt-source.log 2>&1) &&
    spng_source_sound "$work/libspng-0.7.3" "$sums"; then
    rm -rf "$target" && mkdir -p "$(dirname "$target")" && mv "$work/libspng-0.7.3" "$target"
  else
    tail -n 20 "$work/apt-source.log" >&2
    echo "libspng's source could not be fetched, or differs from $sums" >&2
    rm -rf "$work"
    return 1
  fi
  rm -rf "$work"
}
