#!/usr/bin/env bash
# The Win32 runner on a 150 % display: origin and size scaled by DPI/96 in physical pixels.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine_env.sh"

dir="$(runner_copy)"
report="$dir/report.txt"
restore_dpi() { wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true; }
trap restore_dpi EXIT
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
run_runner "$dir" "$report"

[ "$exit_code" -eq 0 ] || { echo "FAIL: exit code $exit_code" >&2; cat "$report" >&2; exit 1; }
expect_line "$report" "dpi=144"
expect_line "$report" "window_rect=15,15,1935,1095"
echo "ok: (15, 15) and 1920 × 1080 at 150 %"
