# Sourced by the Win32 runner checks: the Wine prefix, display and paths shared by one CTest run.
# Needs KORVANE_BUILD_DIR.
wine_root="$KORVANE_BUILD_DIR/wine"
win32_runner="$KORVANE_BUILD_DIR/win32-runner/korvane.exe"
export WINEPREFIX="$wine_root/prefix"
export WINEDEBUG=-all
# no installer dialogs for the .NET and HTML engines, which nothing here uses
export WINEDLLOVERRIDES="mscoree,mshtml="
# command-line arguments reach Windows programs in the locale's encoding
export LANG=C.UTF-8 LC_ALL=C.UTF-8
if [ -f "$wine_root/display" ]; then
  export DISPLAY=":$(cat "$wine_root/display")"
fi

# run_runner DIR REPORT [ARGUMENT...]: runs DIR/korvane.exe with the test engine reporting to
# REPORT; sets `exit_code`
run_runner() {
  local dir="$1" report="$2"
  shift 2
  rm -f "$report"
  exit_code=0
  KORVANE_TEST_ENGINE_REPORT="Z:$report" timeout 120 wine "$dir/korvane.exe" "$@" || exit_code=$?
}

# expect_line REPORT LINE: fails unless REPORT has exactly this line
expect_line() {
  if ! grep -qxF -- "$2" "$1"; then
    echo "FAIL: expected the line '$2' in the report:" >&2
    cat "$1" >&2
    exit 1
  fi
}

# a copy of the cross-compiled runner with its data folder, in a fresh folder of this check
runner_copy() {
  local dir
  dir="$(mktemp -d "$wine_root/run.XXXXXX")"
  cp "$win32_runner" "$dir/korvane.exe"
  mkdir "$dir/data"
  echo "$dir"
}
