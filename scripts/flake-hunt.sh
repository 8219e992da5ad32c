#!/usr/bin/env bash
# Runs tests many times in a row while the machine is loaded, to find the ones that fail now and
# then (docs/ui_testing.md, "Hunting flaky tests"). A test that fails once in these runs has a fault,
# in the test or in the code: find which.
#
# Usage: scripts/flake-hunt.sh [-n RUNS] [-p PRESET] [--no-load] [CTEST_ARGS...]
#   RUNS      how often each test runs (default 20)
#   PRESET    the test preset, as for ctest (default ci; the build must be there)
#   CTEST_ARGS which tests, as ctest takes them (default: the view, end-to-end and fake-BlueZ
#             programs: -L '^(shell|onboarding|home|connect_ui|host_views|dfu_views|app|e2e)$' and the
#             radio tests that talk to the fake BlueZ, -R FakeBluez)
# The load: one busy process per processor beside the tests (stress-ng when installed, else shell
# loops), so that a test that waits for a time rather than for a condition shows itself.
# Prints each test that failed with how often; exits 1 when any did.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=20
preset=ci
load=1
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    -p) preset="$2"; shift 2 ;;
    --no-load) load=0; shift ;;
    *) break ;;
  esac
done
if ! [[ "$runs" =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
  echo "usage: scripts/flake-hunt.sh [-n RUNS] [-p PRESET] [--no-load] [CTEST_ARGS...]" >&2
  exit 2
fi
selections=()
if [ $# -gt 0 ]; then
  selections=("$*")
else
  selections=("-L ^(shell|onboarding|home|connect_ui|host_views|dfu_views|app|e2e)$" "-R FakeBluez")
fi

load_pids=()
stop_load() { for pid in "${load_pids[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done; }
trap stop_load EXIT
if [ "$load" = 1 ]; then
  if command -v stress-ng >/dev/null; then
    stress-ng --cpu "$(nproc)" --quiet &
    load_pids+=($!)
  else
    for _ in $(seq "$(nproc)"); do
      bash -c 'while :; do :; done' &
      load_pids+=($!)
    done
  fi
fi

log="$(mktemp -d)"
declare -A failures=()
for run in $(seq "$runs"); do
  for selection in "${selections[@]}"; do
    # shellcheck disable=SC2086 # the selection is ctest's own arguments
    if ! ctest --preset "$preset" $selection --output-on-failure >"$log/run.txt" 2>&1; then
      while read -r name; do
        failures[$name]=$(( ${failures[$name]:-0} + 1 ))
        cp "$log/run.txt" "$log/$(tr -c 'A-Za-z0-9_.' '_' <<<"$name")-$run.txt"
      done < <(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$log/run.txt")
    fi
  done
  echo "run $run of $runs: ${#failures[@]} test(s) failed so far"
done
if [ ${#failures[@]} -eq 0 ]; then
  echo "no test failed in $runs runs"
  rm -rf "$log"
  exit 0
fi
for name in "${!failures[@]}"; do
  echo "$name failed ${failures[$name]} of $runs times"
done
echo "their outputs: $log"
exit 1
