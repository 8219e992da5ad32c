#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) and runs
# every one for a bounded time. Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [PRESET]
# SECONDS_PER_TARGET defaults to 60. PRESET defaults to "fuzz" (optimised, fuzz targets only);
# "asan" reuses the sanitizer build of the test suite, which has the fuzz targets too (CI does
# that, so the area libraries are compiled once).
# A target's seed inputs are the files in fuzz/corpus/<target name without fuzz_>/ when present;
# new inputs found during the run go to a scratch folder, so the tree stays unchanged.
# The targets run side by side, one per processor, each for its full time.
# Exits non-zero when a target crashes, leaks or trips a sanitizer; the input that did it is
# left in build/<preset>/artifacts/. Replay one: build/<preset>/fuzz/fuzz_<name> FILE
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/jobs.sh
seconds="${1:-60}"
preset="${2:-fuzz}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || ! [[ "$preset" =~ ^(fuzz|asan)$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [fuzz|asan]" >&2
  exit 2
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target fuzzers
build="build/$preset"
# a sanitizer report is a crash for libFuzzer, which then saves the input
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
mkdir -p "$build/artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# one fuzzer per processor at a time (each runs on one): every target still gets its full time
jobs="$(nproc)"
run_target() {
  local target="$1" name="${1#fuzz_}"
  local corpus="$scratch/$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -r "fuzz/corpus/$name/." "$corpus/"
  fi
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 "$corpus" 2>"$scratch/$name.log"; then
    echo "failed" >"$scratch/$name.status"
  else
    echo "ok" >"$scratch/$name.status"
  fi
}
running=0
while read -r target; do
  [ -n "$target" ] || continue
  echo "== $target: ${seconds}s"
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done < "$build/fuzz/targets.txt"
wait
status=0
while read -r target; do
  [ -n "$target" ] || continue
  name="${target#fuzz_}"
  if [ "$(cat "$scratch/$name.status" 2>/dev/null)" != ok ]; then
    echo "== $target"
    tail -n 60 "$scratch/$name.log"
    echo "FAILED: $target"
    status=1
  else
    echo "== $target"
    grep -E "^(Done|stat::number_of_executed_units)" "$scratch/$name.log" || true
  fi
done < "$build/fuzz/targets.txt"
exit $status
