#!/usr/bin/env bash
# wine_fixture.sh start|stop: prepares (and ends) what the Win32 runner checks share in one CTest
# run: a Wine prefix under the build tree (made once; Wine's first start is slow), an Xvfb display
# and a Wine server that stays up between the checks.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine_env.sh"

case "${1:-}" in
start)
  mkdir -p "$wine_root"
  rm -rf "$wine_root"/run.*
  # the display, chosen by Xvfb itself among the free ones
  rm -f "$wine_root/display"
  setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$wine_root/display" >"$wine_root/xvfb.log" 2>&1 &
  echo $! >"$wine_root/xvfb.pid"
  for _ in $(seq 100); do
    [ -s "$wine_root/display" ] && break
    sleep 0.1
  done
  [ -s "$wine_root/display" ] || { echo "Xvfb did not start:" >&2; cat "$wine_root/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(cat "$wine_root/display")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating the Wine prefix $WINEPREFIX"
    wineboot --init >"$wine_root/wineboot.log" 2>&1 || { cat "$wine_root/wineboot.log" >&2; exit 1; }
    wineserver --wait
  fi
  # one server for all checks; it ends with the stop step
  setsid wineserver --persistent >/dev/null 2>&1 </dev/null
  # the first program of a server starts Wine's desktop and services: pay for it here
  wine cmd /c exit >/dev/null 2>&1
  echo "Wine ready on display $DISPLAY"
  ;;
stop)
  wineserver --kill 2>/dev/null || true
  if [ -f "$wine_root/xvfb.pid" ]; then
    kill "$(cat "$wine_root/xvfb.pid")" 2>/dev/null || true
    rm -f "$wine_root/xvfb.pid" "$wine_root/display"
  fi
  rm -rf "$wine_root"/run.*
  ;;
*)
  echo "usage: wine_fixture.sh start|stop" >&2
  exit 2
  ;;
esac
