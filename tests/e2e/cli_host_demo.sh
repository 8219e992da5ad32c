#!/usr/bin/env bash
# korvane-cli host against the demo gateway: set runs save, clear and bind and prints the state
# read back, and fails when that state is not the one asked for; get, clear and reboot work; bad
# input fails with a message and a non-zero exit.
set -euo pipefail
cli="${KORVANE_BUILD_DIR:?}/korvane-cli"
fail() { echo "FAIL: $*" >&2; exit 1; }
gateway="E0:6A:3D:00:00:01"

out="$("$cli" host get "$gateway" --demo 2>/dev/null)" || fail "get failed: $out"
[ "$out" = '{"settings":{"baudRate":115200,"mode":"modbus","slaveId":1},"boundedDevices":["D4:3A:2C:10:00:01","D4:3A:2C:10:00:02"]}' ] \
  || fail "get printed: $out"

out="$("$cli" host set "$gateway" --baud 9600 --mode llc --slave 3 --bind D4:3A:2C:30:00:03 d4:3a:2c:40:00:04 --demo 2>/dev/null)" \
  || fail "set failed: $out"
[ "$out" = '{"settings":{"baudRate":9600,"mode":"llc","slaveId":3},"boundedDevices":["D4:3A:2C:30:00:03","D4:3A:2C:40:00:04"]}' ] \
  || fail "set printed: $out"

# options left out keep the gateway's values
out="$("$cli" host set "$gateway" --slave 7 --demo 2>/dev/null)" || fail "partial set failed: $out"
[ "$out" = '{"settings":{"baudRate":115200,"mode":"modbus","slaveId":7},"boundedDevices":["D4:3A:2C:10:00:01","D4:3A:2C:10:00:02"]}' ] \
  || fail "partial set printed: $out"

# a change the gateway answers but does not carry out (a baud rate it does not support, more
# sensors than its eight slots) fails: the state read back is printed and is not the one asked for,
# and the failure line says how it differs
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
if out="$("$cli" host set "$gateway" --baud 250000 --demo 2>"$errors")"; then fail "an unsupported baud rate reported as saved"; fi
[ "$out" = '{"settings":{"baudRate":115200,"mode":"modbus","slaveId":1},"boundedDevices":["D4:3A:2C:10:00:01","D4:3A:2C:10:00:02"]}' ] \
  || fail "refused set printed: $out"
grep -q "Settings were not saved: baud rate: asked 250000, holds 115200; asked for" "$errors" \
  || fail "refused set said: $(cat "$errors")"
nine=(D4:3A:2C:50:00:01 D4:3A:2C:50:00:02 D4:3A:2C:50:00:03 D4:3A:2C:50:00:04 D4:3A:2C:50:00:05 D4:3A:2C:50:00:06
      D4:3A:2C:50:00:07 D4:3A:2C:50:00:08 D4:3A:2C:50:00:09)
if out="$("$cli" host set "$gateway" --bind "${nine[@]}" --demo 2>"$errors")"; then fail "nine sensors reported as bound"; fi
[[ "$out" == *'"D4:3A:2C:50:00:08"]}' ]] || fail "the eight slots read back: $out"
grep -q "Settings were not saved: not bound: D4:3A:2C:50:00:09 (the gateway kept 8 sensors: no free slot for more)" "$errors" \
  || fail "over-full set said: $(cat "$errors")"

out="$("$cli" host clear "$gateway" --demo 2>/dev/null)" || fail "clear failed: $out"
[ "$out" = '{"settings":{"baudRate":115200,"mode":"modbus","slaveId":1},"boundedDevices":[]}' ] || fail "clear printed: $out"

out="$("$cli" host reboot "$gateway" --demo 2>/dev/null)" || fail "reboot failed: $out"
[ "$out" = "rebooting" ] || fail "reboot printed: $out"

if "$cli" host set "$gateway" --slave 256 --demo 2>/dev/null; then fail "slave 256 accepted"; fi
if "$cli" host set "$gateway" --mode rs485 --demo 2>/dev/null; then fail "an unknown mode accepted"; fi
if "$cli" host set "$gateway" --bind D4:3A:2C:30:00:03 D4:3A:2C:30:00:03 --demo 2>/dev/null; then fail "a sensor bound twice"; fi
if "$cli" host get E0:6A:3D --demo 2>/dev/null; then fail "a short MAC accepted"; fi
if msg="$("$cli" host get D4:3A:2C:10:00:01 --demo 2>&1)"; then fail "a sensor answered as a gateway"; fi
[[ "$msg" == *"Host device incorrect or not found"* ]] || fail "sensor message: $msg"
echo "host cli ok"
