#!/usr/bin/env bash
# The Win32 runner under Wine with its test engine: the window it opens, when it shows it, what it
# hands to the engine, its version block, and a clean end when the window is closed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine_env.sh"

dir="$(runner_copy)"
report="$dir/report.txt"
# arguments as a person could type them: spaces, Cyrillic, characters beyond 16 bits, quotes,
# backslashes, an empty one; they must arrive as UTF-8, in order, without the program name
arguments=(--demo "два слова" "ü€😀" 'say "hi"' 'C:\dir with space\' "" last)
run_runner "$dir" "$report" "${arguments[@]}"

[ "$exit_code" -eq 0 ] || { echo "FAIL: exit code $exit_code after the window was closed" >&2; cat "$report" >&2; exit 1; }

mapfile -t received < <(sed -n 's/^argument=//p' "$report")
if [ "${#received[@]}" -ne "${#arguments[@]}" ]; then
  echo "FAIL: ${#received[@]} arguments arrived, ${#arguments[@]} were given" >&2
  cat "$report" >&2
  exit 1
fi
for i in "${!arguments[@]}"; do
  if [ "${received[$i]}" != "${arguments[$i]}" ]; then
    echo "FAIL: argument $i arrived as '${received[$i]}', given '${arguments[$i]}'" >&2
    exit 1
  fi
done

while IFS= read -r line; do
  expect_line "$report" "$line"
done <<'EXPECTED'
engine=created
title=korvane
class=KORVANE_RUNNER_WINDOW
window_rect=10,10,1290,730
dpi=96
visible_before_first_frame=0
visible_after_first_frame=1
view_has_focus=1
top_level_messages_offered=1
dpi_awareness=2
class_icon=1
com_apartment=sta
file_version_number=5.2.3.4
FileVersion=5.2.3+4
ProductVersion=5.2.3+4
ProductName=korvane
FileDescription=korvane
InternalName=korvane
OriginalFilename=korvane.exe
CompanyName=KORVANE
engine=destroyed
EXPECTED

# the engine was created for the client area, and its view fills it
client="$(sed -n 's/^client_size=//p' "$report")"
expect_line "$report" "controller_size=$client"
expect_line "$report" "view_rect=0,0,${client/x/,}"
echo "ok: window, first frame, arguments, version block, exit 0"
