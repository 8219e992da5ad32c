#!/usr/bin/env bash
# korvane-cli update with a .zip package through the Qt Bluetooth back end against the fake BlueZ:
# the probe's application is asked into its bootloader by indication (buttonless), the
# bootloader advertises at the application's address with the last byte plus one (here FF → 00,
# wrapping within the byte), drops the link once in the middle of the upload, and afterwards
# holds exactly the firmware of the package.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

probe="D4:3A:2C:B0:00:FF"
start_fake_bluez --peer "nordic,$probe,droplink=5000"

# an application package (manifest, firmware, init packet declaring the firmware size)
"$python" "$(dirname "$0")/../../scripts/make_firmware.py" zip "$work/app.zip" "$work/app.bin"

# the client's own log says why an update failed
QT_LOGGING_RULES="korvane.dfu*=true" run_cli update "$probe" "$work/app.zip"
[[ "$status" == 0 ]] || fail "update: exit $status: $out $(cli_errors)"
[[ "$(tail -n 1 <<<"$out")" == completed* ]] || fail "last line is not completed: $out"
cmp -s "$work/app.bin" "$store/$probe.bin" || fail "the probe does not hold the firmware sent"
echo "Nordic update over BlueZ: ok"
