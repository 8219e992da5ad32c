#!/usr/bin/env bash
# korvane-cli scan through the Qt Bluetooth back end while the radio goes away: bluetoothd stops
# and a fresh one starts within the scan (killed, and stopped cleanly with its objects removed
# first): the scan goes on listing; it does not come back: exit 3 with the line naming the cause;
# BlueZ refuses to discover for the whole scan: exit 1 with the refusal, never a silent empty scan.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

sensor="D4:3A:2C:10:00:01"

# starts `scan --json` in the background; waits until it lists the sensor
start_scan() {
    "$cli" scan --json --seconds "$1" >"$work/scan.out" 2>"$work/scan.err" &
    scan_pid=$!
    for _ in $(seq 200); do grep -q "\"key\":\"$sensor\"" "$work/scan.out" 2>/dev/null && return; sleep 0.05; done
    fail "the scan did not list the sensor: $(cat "$work/scan.out" "$work/scan.err")"
}
wait_for_error() {
    for _ in $(seq 200); do grep -q '^scan: ' "$work/scan.err" 2>/dev/null && return; sleep 0.05; done
    fail "the outage was not reported: $(cat "$work/scan.err")"
}
finish_scan() {
    scan_status=0
    wait "$scan_pid" || scan_status=$?
}

for stop in "stop-service" "stop-service removed"; do
    start_fake_bluez --peer "interval,$sensor"
    start_scan 8
    bluez_command "$stop" >/dev/null
    wait_for_error
    bluez_command start-service >/dev/null
    # a fresh bluetoothd hears the sensor again at its next advertisement; this one is new
    bluez_command advertise "$sensor" -77 >/dev/null
    finish_scan
    [[ "$scan_status" == 0 ]] || fail "$stop: exit $scan_status: $(cat "$work/scan.err")"
    last="$(grep '^{"devices"' "$work/scan.out" | tail -n 1)"
    grep -q "\"key\":\"$sensor\"" <<<"$last" || fail "$stop: the sensor is not listed at the end: $last"
    grep -q '"rssi":-77' <<<"$last" || fail "$stop: the list did not go on after the restart: $last"
    stop_fake_bluez
    trap - EXIT
done

# bluetoothd stops and does not come back within the scan
start_fake_bluez --peer "interval,$sensor"
start_scan 3
bluez_command stop-service >/dev/null
finish_scan
[[ "$scan_status" == 3 ]] || fail "service gone: exit $scan_status, expected 3: $(cat "$work/scan.err")"
tail -n 1 "$work/scan.err" | grep -q "The Bluetooth service is not running" \
    || fail "service gone: the last line does not name the cause: $(cat "$work/scan.err")"
stop_fake_bluez
trap - EXIT

# BlueZ refuses every discovery: no list at all, and the refusal said
start_fake_bluez --peer "interval,$sensor"
bluez_command refuse-discovery NotReady >/dev/null
run_cli scan --json --seconds 3
[[ "$status" == 1 ]] || fail "refused: exit $status, expected 1: $(cli_errors)"
grep -q "Resource Not Ready" "$work/cli.err" || fail "refused: the reason is not given: $(cli_errors)"
if grep -q "\"key\":\"$sensor\"" <<<"$out"; then fail "refused: listed $out"; fi
echo "scan across outages over BlueZ: ok"
