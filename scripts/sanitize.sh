#!/usr/bin/env bash
# Builds the preset "asan" (clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs the
# C++ test programs and the command-line checks under it. Any sanitizer report fails the run:
# address errors and leaks stop the program, and undefined behaviour is fatal too (compiled with
# -fno-sanitize-recover, and halt_on_error below). Leaks inside third-party libraries are
# suppressed by scripts/lsan.supp; our own frames are never suppressed.
# Usage: scripts/sanitize.sh [CTEST_ARGS...]   (e.g. -R BoxFile: only the GoogleTest cases that
# match, without the command-line checks)
# The sanitizer options live in the test preset "asan" (CMakePresets.json), so
# `ctest --preset asan` in a shell behaves the same.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/jobs.sh
# compile caches are shared between checkouts in different folders
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
cmake --preset asan >/dev/null
# only what the run needs: the test programs and korvane-cli (target defined in CMakeLists.txt)
cmake --build --preset asan --target sanitized_checks
# the GoogleTest programs (the source checks of label "checks" run in the plain build)
ctest --preset asan --label-exclude '^(e2e|runner|checks)$' "$@"
if [ $# -gt 0 ]; then
  exit 0
fi
# korvane-cli end to end over the demo radio (the other end-to-end checks need the packaged
# application, the walkthrough's display or Wine and do not run here)
ctest --preset asan --label-regex '^e2e$' --tests-regex '^e2e\.(cli_|names_)'
