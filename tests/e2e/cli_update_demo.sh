#!/usr/bin/env bash
# korvane-cli update on the demo radio: a Nordic device with a package built here and an OTA
# device with a .gbl image built here both end with a completed line and exit 0; a wrong file is
# refused, and an OTA upload of a file that is no image is refused by the loader at its end.
set -euo pipefail

cli="${KORVANE_BUILD_DIR:?KORVANE_BUILD_DIR must point at the build folder}/korvane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# an application package: manifest, firmware and an init packet declaring the firmware size
python3 - "$work/app.zip" <<'PY'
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
PY
# an OTA image: header tag, program data tag, end tag with the CRC-32 of all before its value
python3 - "$work/image.gbl" <<'PY'
import random, struct, sys, zlib
def tag(tag_id, payload): return struct.pack("<II", tag_id, len(payload)) + payload
program = bytes(random.Random(5).getrandbits(8) for _ in range(3000))
image = tag(0x03A617EB, struct.pack("<II", 0x03000000, 0)) + tag(0xFE0101FE, struct.pack("<I", 0) + program)
image += struct.pack("<II", 0xFC0404FC, 4)
image += struct.pack("<I", zlib.crc32(image) & 0xFFFFFFFF)
open(sys.argv[1], "wb").write(image)
PY
head -c 3000 /dev/urandom > "$work/noise.gbl"

run() { # expected-exit label arguments...
    local expected="$1" label="$2"; shift 2
    local output status=0
    output="$("$cli" update "$@" --demo 2>&1)" || status=$?
    if [[ "$status" != "$expected" ]]; then
        echo "$label: exit $status, expected $expected" >&2
        echo "$output" >&2
        exit 1
    fi
    echo "$output"
}

nordic="$(run 0 "Nordic update" D4:3A:2C:B0:00:20 "$work/app.zip")"
grep -q '^progress ' <<<"$nordic" || { echo "Nordic update: no progress lines" >&2; exit 1; }
[[ "$(tail -n 1 <<<"$nordic")" == completed* ]] || { echo "Nordic update: last line is not completed" >&2; exit 1; }

ota="$(run 0 "OTA update" D4:3A:2C:A0:00:10 "$work/image.gbl")"
[[ "$(tail -n 1 <<<"$ota")" == "completed 100%" ]] || { echo "OTA update: last line is not completed 100%" >&2; exit 1; }

# the OTA loader takes the whole file, then refuses it at the end command
noise="$(run 1 "OTA update of noise" D4:3A:2C:A0:00:10 "$work/noise.gbl")"
[[ "$(tail -n 1 <<<"$noise")" == "failed at 0%: "*"the image does not start with a header tag"* ]] \
    || { echo "OTA update of noise: last line is not the loader's refusal" >&2; echo "$noise" >&2; exit 1; }

# a Nordic device is refused a file that is not a package
run 1 "Nordic with .gbl" D4:3A:2C:B0:00:20 "$work/image.gbl" >/dev/null
run 2 "missing file" D4:3A:2C:B0:00:20 "$work/absent.zip" >/dev/null
echo "update: ok"
