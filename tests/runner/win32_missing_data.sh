#!/usr/bin/env bash
# The Win32 runner without its data folder: the engine cannot be created, the error box names
# what is missing, the window never shows and the exit code is 1. The test engine presses the
# box's OK button itself.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine_env.sh"

dir="$(runner_copy)"
rmdir "$dir/data"
report="$dir/report.txt"
run_runner "$dir" "$report"

[ "$exit_code" -eq 1 ] || { echo "FAIL: exit code $exit_code, expected 1" >&2; cat "$report" >&2; exit 1; }
expect_line "$report" "engine=no data folder"
expect_line "$report" "box_title=KORVANE — ошибка"
expect_line "$report" 'box_text=Не удалось создать окно тестового движка.\n\nУбедитесь, что korvane.exe запущен из папки Release вместе с korvane_test_engine и папкой data (не копируйте только exe).'
if grep -q '^visible_' "$report"; then
  echo "FAIL: a frame was drawn without an engine" >&2
  exit 1
fi
echo "ok: error box, exit 1"
