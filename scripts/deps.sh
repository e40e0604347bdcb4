# Debian packages the Linux and Windows builds and their tests need, and a function that
# installs the missing ones. Sourced by the other scripts; the one list to edit when a dependency changes.

# Enough to build the two Linux tools (scripts/try-sample.sh): about 90 MB to download on a
# minimal Debian, against some 460 MB for the full list below.
BALEWORTH_TOOL_DEPS=(
  g++
  cmake
  ninja-build
  zlib1g-dev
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

# Installs what `dpkg -s` does not find; runs apt only when something is missing. As root
# (as CI runs) directly, otherwise through sudo.
ensure_deps() {
  local missing=() package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
