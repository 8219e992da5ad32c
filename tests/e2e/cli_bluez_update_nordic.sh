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

# an application package: manifest, firmware and an init packet declaring the firmware size
"$python" - "$work/app.zip" "$work/app.bin" <<'PY'
import json, sys, zipfile, random
def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80); v >>= 7
    out.append(v); return bytes(out)
def field_varint(n, v): return varint(n << 3) + varint(v)
def field_bytes(n, b): return varint((n << 3) | 2) + varint(len(b)) + b
firmware = bytes(random.Random(3).getrandbits(8) for _ in range(6000))
init = field_varint(1, 1) + field_varint(2, 52) + field_varint(4, 0) + field_varint(7, len(firmware))
packet = field_bytes(1, field_varint(1, 1) + field_bytes(2, init))
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("manifest.json", json.dumps({"manifest": {"application": {"bin_file": "app.bin", "dat_file": "app.dat"}}}))
    z.writestr("app.bin", firmware)
    z.writestr("app.dat", packet)
open(sys.argv[2], "wb").write(firmware)
PY

# the client's own log says why an update failed
QT_LOGGING_RULES="korvane.dfu*=true" run_cli update "$probe" "$work/app.zip"
[[ "$status" == 0 ]] || fail "update: exit $status: $out $(cli_errors)"
[[ "$(tail -n 1 <<<"$out")" == completed* ]] || fail "last line is not completed: $out"
cmp -s "$work/app.bin" "$store/$probe.bin" || fail "the probe does not hold the firmware sent"
echo "Nordic update over BlueZ: ok"
