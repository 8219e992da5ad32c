#!/usr/bin/env bash
# korvane-cli host get/set/clear/reboot through the Qt Bluetooth back end against the fake BlueZ. The
# gateway answers every request by notification as soon as it has handled it, before the write
# is confirmed; what the cli prints and what the gateway holds afterwards must agree.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

gateway="E0:6A:3D:00:00:01"
start_fake_bluez --peer "host,$gateway,baud=115200,mode=1,slave=1,bound=D4:3A:2C:10:00:01+D4:3A:2C:10:00:02"
holds() { # expected JSON of the gateway's state
    [[ "$(cat "$store/$gateway.host.json")" == "$1" ]] || fail "the gateway holds $(cat "$store/$gateway.host.json"), expected $1"
}

run_cli host get "$gateway"
[[ "$status" == 0 ]] || fail "get: exit $status: $(cli_errors)"
[[ "$out" == '{"settings":{"baudRate":115200,"mode":"modbus","slaveId":1},"boundedDevices":["D4:3A:2C:10:00:01","D4:3A:2C:10:00:02"]}' ]] \
    || fail "get printed: $out"

run_cli host set "$gateway" --baud 9600 --mode llc --slave 3 --bind D4:3A:2C:30:00:03
[[ "$status" == 0 ]] || fail "set: exit $status: $(cli_errors)"
[[ "$out" == '{"settings":{"baudRate":9600,"mode":"llc","slaveId":3},"boundedDevices":["D4:3A:2C:30:00:03"]}' ]] \
    || fail "set printed: $out"
holds '{"baudRate": 9600, "bound": ["D4:3A:2C:30:00:03"], "mode": 0, "slaveId": 3}'

run_cli host clear "$gateway"
[[ "$status" == 0 ]] || fail "clear: exit $status: $(cli_errors)"
[[ "$out" == '{"settings":{"baudRate":9600,"mode":"llc","slaveId":3},"boundedDevices":[]}' ]] || fail "clear printed: $out"
holds '{"baudRate": 9600, "bound": [], "mode": 0, "slaveId": 3}'
# a reboot drops the link once answered; the gateway is back with what it held
run_cli host reboot "$gateway"
[[ "$status" == 0 && "$out" == "rebooting" ]] || fail "reboot: exit $status, printed '$out': $(cli_errors)"
run_cli host get "$gateway"
[[ "$status" == 0 ]] || fail "get after reboot: exit $status: $(cli_errors)"
[[ "$out" == '{"settings":{"baudRate":9600,"mode":"llc","slaveId":3},"boundedDevices":[]}' ]] || fail "get after reboot printed: $out"
echo "host over BlueZ: ok"
