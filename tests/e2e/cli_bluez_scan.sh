#!/usr/bin/env bash
# korvane-cli scan through the Qt Bluetooth back end against the fake BlueZ: a sensor in range,
# the host gateway (known by its name) and a sensor BlueZ still holds from before the scan but no
# longer hears are all listed; a device BlueZ never heard is not.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

sensor="D4:3A:2C:10:00:01"
gateway="E0:6A:3D:00:00:01"
held="D4:3A:2C:10:00:07"
unheard="D4:3A:2C:10:00:09"
start_fake_bluez --peer "interval,$sensor" --peer "host,$gateway" --peer "interval,$held,cached=1,away=1" \
                 --peer "interval,$unheard,away=1"

run_cli scan --json --seconds 3
[[ "$status" == 0 ]] || fail "scan: exit $status: $(cli_errors)"
last="$(grep '^{"devices"' <<<"$out" | tail -n 1)"
[[ -n "$last" ]] || fail "scan printed no device list: $out"
for key in "$sensor" "$gateway" "$held"; do
    grep -q "\"key\":\"$key\"" <<<"$last" || fail "$key is not listed: $last"
done
grep -q "\"key\":\"$gateway\",\"kind\":\"gateway\"" <<<"$last" || fail "the gateway is not a gateway: $last"
grep -q "\"key\":\"$sensor\",\"kind\":\"sensor\"" <<<"$last" || fail "the sensor is not a sensor: $last"
if grep -q "$unheard" <<<"$last"; then fail "a device never heard is listed: $last"; fi
echo "scan over BlueZ: ok"
