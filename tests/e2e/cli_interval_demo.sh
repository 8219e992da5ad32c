#!/usr/bin/env bash
# korvane-cli interval against the demo radio: set writes and reports the interval the device
# holds afterwards; bad input and unknown devices fail with a message and a non-zero exit.
set -euo pipefail
cli="${KORVANE_BUILD_DIR:?}/korvane-cli"
fail() { echo "FAIL: $*" >&2; exit 1; }
sensor="D4:3A:2C:10:00:01"

out="$("$cli" interval set "$sensor" 30 --demo)" || fail "set failed: $out"
[ "$out" = "30" ] || fail "set printed: $out"
out="$("$cli" interval get "${sensor,,}" --demo)" || fail "get failed: $out"
[[ "$out" =~ ^[0-9]+$ ]] || fail "get printed: $out"

if "$cli" interval set "$sensor" 256 --demo 2>/dev/null; then fail "256 accepted"; fi
if "$cli" interval get D4:3A:2C --demo 2>/dev/null; then fail "a short MAC accepted"; fi
if msg="$("$cli" interval get 00:11:22:33:44:55 --demo 2>&1)"; then fail "an unknown device answered"; fi
[[ "$msg" == *"Failed to connect to device 00:11:22:33:44:55"* ]] || fail "unknown device message: $msg"
echo "interval cli ok"
