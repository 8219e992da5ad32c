#!/usr/bin/env bash
# korvane-cli update with a .gbl image through the Qt Bluetooth back end against the fake BlueZ:
# the relay runs its application, is rebooted into its OTA loader, takes the image, checks it and
# restarts; the loader then holds exactly the image sent. A damaged image is refused by the
# loader and the update fails.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

relay="D4:3A:2C:A0:00:10"
start_fake_bluez --peer "ota,$relay"

# a GBL image: header, application and program data tags, end tag with the CRC-32 of all before it
"$python" - "$work/image.gbl" "$work/damaged.gbl" <<'PY'
import random, struct, sys, zlib
def tag(tag_id, data): return struct.pack('<II', tag_id, len(data)) + data
program = bytes(random.Random(5).getrandbits(8) for _ in range(3000))
body = tag(0x03A617EB, struct.pack('<II', 0x03000000, 0)) \
     + tag(0xF40A0AF4, struct.pack('<III', 32, 6, 0) + bytes(16)) \
     + tag(0xFE0101FE, struct.pack('<I', 0) + program)
head = body + struct.pack('<II', 0xFC0404FC, 4)
image = head + struct.pack('<I', zlib.crc32(head))
open(sys.argv[1], 'wb').write(image)
damaged = bytearray(image); damaged[100] ^= 0xFF
open(sys.argv[2], 'wb').write(bytes(damaged))
PY

run_cli update "$relay" "$work/damaged.gbl"
[[ "$status" == 1 ]] || fail "a damaged image: exit $status, printed: $out"
[[ ! -e "$store/$relay.gbl" ]] || fail "the loader kept a damaged image"

run_cli update "$relay" "$work/image.gbl"
[[ "$status" == 0 ]] || fail "update: exit $status: $out $(cli_errors)"
[[ "$(tail -n 1 <<<"$out")" == "completed 100%" ]] || fail "last line is not completed 100%: $out"
cmp -s "$work/image.gbl" "$store/$relay.gbl" || fail "the relay does not hold the image sent"
echo "OTA update over BlueZ: ok"
