#!/usr/bin/env bash
# Builds and runs every test suite. Each step runs even when an earlier one failed, so that
# one report shows all that is broken; the exit status is non-zero if any step failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

jobs=2

linux() {
  cmake --preset linux && cmake --build --preset linux -j"$jobs" && ctest --preset linux -j"$jobs"
}

linux_asan() {
  cmake --preset linux-asan && cmake --build --preset linux-asan -j"$jobs" && ctest --preset linux-asan -j"$jobs"
}

# The Windows executables, cross-built with mingw-w64; their tests run under Wine, the
# message-box test under a private Xvfb. The release zip is built as part of the step.
windows() {
  cmake --preset windows && cmake --build --preset windows -j"$jobs" && ctest --preset windows -j"$jobs" &&
    cmake --build --preset windows --target package_zip
}

# The same inputs through both builds must give byte-identical archives.
cross_check() {
  scripts/compare-builds.sh
}

steps=(linux linux_asan windows cross_check)

ensure_deps "${BALEWORTH_DEPS[@]}" || exit 1

failed=()
for step in "${steps[@]}"; do
  echo "=== $step"
  if ! "$step"; then
    failed+=("$step")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "All test steps passed: ${steps[*]}"
