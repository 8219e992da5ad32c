#!/usr/bin/env bash
# korvane-cli update with a .gbl image through the Qt Bluetooth back end against the fake BlueZ:
# the relay runs its application, is rebooted into its OTA loader, takes the image, checks it and
# restarts; the loader then holds exactly the image sent. A damaged image is refused before the
# radio is used.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

relay="D4:3A:2C:A0:00:10"
start_fake_bluez --peer "ota,$relay"

# a GBL image (header, application and program data tags, end tag with the CRC-32 of all before
# it) and a copy with one byte flipped
"$python" "$(dirname "$0")/../../scripts/make_firmware.py" gbl "$work/image.gbl" "$work/damaged.gbl"

run_cli update "$relay" "$work/damaged.gbl"
[[ "$status" == 2 ]] || fail "a damaged image: exit $status, printed: $out $(cli_errors)"
grep -q "the image's CRC does not match" "$work/cli.err" || fail "a damaged image: no reason: $(cli_errors)"
[[ ! -e "$store/$relay.gbl" ]] || fail "the loader got a damaged image"

run_cli update "$relay" "$work/image.gbl"
[[ "$status" == 0 ]] || fail "update: exit $status: $out $(cli_errors)"
[[ "$(tail -n 1 <<<"$out")" == "completed 100%" ]] || fail "last line is not completed 100%: $out"
cmp -s "$work/image.gbl" "$store/$relay.gbl" || fail "the relay does not hold the image sent"
echo "OTA update over BlueZ: ok"
