#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it with the built-in demo radio.
# Without a display (no DISPLAY / WAYLAND_DISPLAY) it runs on a virtual X display instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release korvane app
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "run-demo: no display found; running on a virtual display (stop with Ctrl+C)" >&2
    exec xvfb-run -a build/release/korvane --demo "$@"
  fi
  echo "run-demo: no display found; running without a visible window (stop with Ctrl+C)" >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec build/release/korvane --demo "$@"
