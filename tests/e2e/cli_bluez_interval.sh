#!/usr/bin/env bash
# korvane-cli interval get/set through the Qt Bluetooth back end against the fake BlueZ: the value
# read is the sensor's, a value set is what the sensor holds afterwards.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

sensor="D4:3A:2C:10:00:01"
start_fake_bluez --peer "interval,$sensor,interval=45"

run_cli interval get "$sensor"
[[ "$status" == 0 && "$out" == "45" ]] || fail "get: exit $status, printed '$out': $(cli_errors)"

run_cli interval set "$sensor" 120
[[ "$status" == 0 && "$out" == "120" ]] || fail "set: exit $status, printed '$out': $(cli_errors)"
[[ "$(od -An -tu1 "$store/$sensor.interval" | tr -d ' ')" == "120" ]] || fail "the sensor holds another interval"

run_cli interval get "$sensor"
[[ "$status" == 0 && "$out" == "120" ]] || fail "get after set: exit $status, printed '$out': $(cli_errors)"

echo "interval over BlueZ: ok"
