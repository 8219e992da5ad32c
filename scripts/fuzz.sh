#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, address and undefined-behaviour sanitizers) and runs
# every fuzz target for a bounded time. Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] (default 60)
# A target's seed inputs are the files in fuzz/corpus/<target name without fuzz_>/ when present;
# new inputs found during the run go to a scratch folder, so the tree stays unchanged.
# Exits non-zero when a target crashes, leaks or trips a sanitizer; the input that did it is
# left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET]" >&2
  exit 2
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers
build=build/fuzz
mkdir -p "$build/artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
while read -r target; do
  [ -n "$target" ] || continue
  name="${target#fuzz_}"
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -r "fuzz/corpus/$name/." "$corpus/"
  fi
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 "$corpus" 2>"$scratch/$name.log"; then
    tail -n 60 "$scratch/$name.log"
    echo "FAILED: $target"
    status=1
  else
    grep -E "^(Done|stat::number_of_executed_units)" "$scratch/$name.log" || true
  fi
done < "$build/fuzz/targets.txt"
exit $status
