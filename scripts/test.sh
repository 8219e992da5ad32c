#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/jobs.sh
bash scripts/install-deps.sh
bash scripts/build.sh ci
ctest --preset ci
# the C++ tests once more under the address and undefined-behaviour sanitizers, then every fuzz
# target for a bounded time, both in build/asan (docs/sanitizers_and_fuzzing.md)
bash scripts/sanitize.sh
bash scripts/fuzz.sh "${KORVANE_FUZZ_SECONDS:-45}" asan
