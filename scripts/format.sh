#!/usr/bin/env bash
# Lays out the project's own C++ files in place (.clang-format; Debian: clang-format).
#
#   scripts/format.sh               every .h and .cpp git knows
#   scripts/format.sh --qml FILE…   the given QML files too (.qmlformat.ini; qt6-declarative-dev-tools)
#
# The QML of the tree is not run through qmlformat as a whole: the one of Qt 6.4 drops empty
# comment lines, moves a trailing "// qmllint disable" onto a line of its own (where it silences
# the lint check for the rest of the file) and joins wrapped expressions into one long line. Lay
# out a new QML file with it, then read the result before committing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -- '*.h' '*.cpp' | xargs clang-format -i
if [[ "${1:-}" == "--qml" ]]; then
    shift
    for file in "$@"; do /usr/lib/qt6/bin/qmlformat -i "$file"; done
fi
