#!/usr/bin/env bash
# Lays out the project's own C++ (.clang-format) and QML (.qmlformat.ini) files in place.
# Needs clang-format (Debian: clang-format) and qmlformat (qt6-declarative-dev-tools).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -- '*.h' '*.cpp' | xargs clang-format -i
git ls-files -- '*.qml' | while read -r file; do /usr/lib/qt6/bin/qmlformat -i "$file"; done
