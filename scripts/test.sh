#!/usr/bin/env bash
# Builds and runs every test suite, or only the steps named (scripts/test.sh windows fuzz).
# Each step runs even when an earlier one failed, so that one report shows all that is
# broken; the exit status is non-zero if any step failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

# As many jobs as the machine has processors (BALEWORTH_JOBS overrides it).
jobs=${BALEWORTH_JOBS:-$(nproc 2>/dev/null || echo 2)}

linux() {
  cmake --preset linux && cmake --build --preset linux -j"$jobs" && ctest --preset linux -j"$jobs"
}

linux_asan() {
  cmake --preset linux-asan && cmake --build --preset linux-asan -j"$jobs" && ctest --preset linux-asan -j"$jobs"
}

# The Windows executables, cross-built with mingw-w64; their tests run under Wine, the
# message-box test under a private Xvfb. The release zip is built as part of the step.
# The Wine prefix is made, with its exit code shown, and a wineserver kept running for it
# before the first test starts: no test then races the prefix being made or a server that is
# starting or shutting down.
windows() {
  cmake --preset windows && cmake --build --preset windows -j"$jobs" || return 1
  local prefix=$PWD/build/windows/wineprefix status
  start_wine "$prefix" || return 1
  ctest --preset windows -j"$jobs"
  status=$?
  WINEPREFIX=$prefix wineserver -k
  [ "$status" -eq 0 ] && cmake --build --preset windows --target package_zip
}

# Makes the Wine prefix if it is not there yet, then starts a wineserver that stays until
# killed, and Wine's own services with it. Fails, saying so, if a first program does not run.
# Server and services hold no standard stream of ours: ctest waits for its tests' streams to
# close, and theirs would stay open until the server is killed.
start_wine() {
  local prefix=$1 status
  scripts/wine-run "$prefix" cmd /c exit 0 >/dev/null 2>&1 &&
    WINEPREFIX=$prefix wineserver -w &&
    WINEPREFIX=$prefix wineserver -p </dev/null >/dev/null 2>&1 &&
    scripts/wine-run "$prefix" cmd /c exit 0 </dev/null >/dev/null 2>&1
  status=$?
  echo "Wine prefix $prefix: a first program exited with code $status"
  return "$status"
}

# The same inputs through both builds must give byte-identical archives.
cross_check() {
  scripts/compare-builds.sh
}

# Each libFuzzer harness (built by the sanitizer preset, clang) fuzzes a copy of its seed corpus
# for a bounded time, as many at once as there are jobs; a crash, a sanitizer report, a leak, a
# timeout or an allocation past the cap fails the step, and the input that did it is left in
# build/linux-asan/fuzz/findings/<harness>/.
fuzz_seconds=${BALEWORTH_FUZZ_SECONDS:-30}
fuzz_harnesses=(lod picture_record bmp pcx path object_package png)

# Fuzzes one harness; its output goes to build/linux-asan/fuzz/<harness>.log.
fuzz_one() {
  local harness=$1 tmp=$2 work=build/linux-asan/fuzz
  local corpus=$work/corpus/$harness findings=$work/findings/$harness
  rm -rf "$corpus" "$findings" && mkdir -p "$corpus" "$findings" && cp fuzz/corpus/"$harness"/* "$corpus"/ || return 1
  TMPDIR=$tmp build/linux-asan/bin/"$harness"_fuzzer "$corpus" -max_total_time="$fuzz_seconds" -malloc_limit_mb=512 \
    -rss_limit_mb=1024 -timeout=10 -max_len=8192 -artifact_prefix="$findings"/ -print_final_stats=1 \
    >"$work/$harness.log" 2>&1
}

# Waits for the fuzz runs given as harness:pid and reports each; fails if any found an input.
fuzz_wait() {
  local run harness failed=0 log
  for run in "$@"; do
    harness=${run%%:*} log=build/linux-asan/fuzz/${run%%:*}.log
    if wait "${run##*:}"; then
      echo "--- $harness: $(grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | tr -s '\n ' ' ')"
    else
      tail -n 60 "$log"
      echo "fuzz: $harness found a failing input, kept in build/linux-asan/fuzz/findings/$harness" >&2
      failed=1
    fi
  done
  return "$failed"
}

fuzz() {
  cmake --preset linux-asan && cmake --build --preset linux-asan -j"$jobs" --target "${fuzz_harnesses[@]/%/_fuzzer}" ||
    return 1
  mkdir -p build/linux-asan/fuzz
  # The archive harness writes a file per input: a memory file system keeps that fast.
  local tmp=${TMPDIR:-/tmp}
  [ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
  local failed=0 running=() harness
  for harness in "${fuzz_harnesses[@]}"; do
    echo "--- fuzzing $harness for ${fuzz_seconds}s"
    fuzz_one "$harness" "$tmp" &
    running+=("$harness:$!")
    if [ ${#running[@]} -ge "$jobs" ]; then
      fuzz_wait "${running[@]}" || failed=1
      running=()
    fi
  done
  if [ ${#running[@]} -gt 0 ]; then
    fuzz_wait "${running[@]}" || failed=1
  fi
  return "$failed"
}

all_steps=(linux linux_asan windows cross_check fuzz)
steps=("${@:-${all_steps[@]}}")
for step in "${steps[@]}"; do
  [[ " ${all_steps[*]} " == *" $step "* ]] || { echo "usage: scripts/test.sh [STEP...], steps: ${all_steps[*]}" >&2; exit 2; }
done

# Minutes and seconds since a start taken from $SECONDS.
since() {
  local seconds=$((SECONDS - $1))
  printf '%d:%02d' $((seconds / 60)) $((seconds % 60))
}

run_start=$SECONDS
deps_start=$SECONDS
ensure_deps "${BALEWORTH_DEPS[@]}" && ensure_spng_source || exit 1
timings=("$(printf '%-12s %6s' deps "$(since "$deps_start")")")

failed=()
for step in "${steps[@]}"; do
  echo "=== $step"
  step_start=$SECONDS
  outcome=passed
  if ! "$step"; then
    failed+=("$step")
    outcome=FAILED
  fi
  echo "=== $step $outcome in $(since "$step_start")"
  timings+=("$(printf '%-12s %6s  %s' "$step" "$(since "$step_start")" "$outcome")")
done

echo "Wall time per step:"
printf '  %s\n' "${timings[@]}"
printf '  %-12s %6s\n' total "$(since "$run_start")"

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "All test steps passed: ${steps[*]}"
