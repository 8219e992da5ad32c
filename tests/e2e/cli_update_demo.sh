#!/usr/bin/env bash
# korvane-cli update on the demo radio: a Nordic device with a package built here and an OTA
# device with a .gbl image built here both end with a completed line and exit 0, and so do the
# samples that come with the application (made again byte for byte by their script); a file the
# device does not take, or an image its loader would refuse, is refused before any firmware is
# sent (exit 2).
set -euo pipefail

cli="${KORVANE_BUILD_DIR:?KORVANE_BUILD_DIR must point at the build folder}/korvane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# an application package and an OTA image, laid out as the real tools make them
make_firmware="$(dirname "$0")/../../scripts/make_firmware.py"
samples="$(dirname "$0")/../../assets/firmware_samples"
python3 "$make_firmware" zip "$work/app.zip"
python3 "$make_firmware" gbl "$work/image.gbl"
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

# the samples of the README's examples, with their real paths
python3 "$make_firmware" samples "$work/samples"
for sample in relay-2.1.gbl probe-1.8.zip; do
    cmp -s "$samples/$sample" "$work/samples/$sample" \
        || { echo "$sample: not what scripts/make_firmware.py makes" >&2; exit 1; }
done
relay="$(run 0 "OTA update with the sample" D4:3A:2C:A0:00:10 "$samples/relay-2.1.gbl")"
[[ "$(tail -n 1 <<<"$relay")" == "completed 100%" ]] || { echo "OTA sample: not completed" >&2; exit 1; }
probe="$(run 0 "Nordic update with the sample" D4:3A:2C:B0:00:20 "$samples/probe-1.8.zip")"
[[ "$(tail -n 1 <<<"$probe")" == completed* ]] || { echo "Nordic sample: not completed" >&2; exit 1; }

# an image the loader would refuse is refused whole before the radio is used
[[ "$(run 2 "OTA update of noise" D4:3A:2C:A0:00:10 "$work/noise.gbl")" \
    == "The file is not a valid .gbl image: the image does not start with a header tag. No firmware was sent." ]] \
    || { echo "OTA update of noise: not refused with the reason" >&2; exit 1; }

# each kind of device is refused the other kind of file once it is known, before any firmware
[[ "$(run 2 "Nordic with .gbl" D4:3A:2C:B0:00:20 "$work/image.gbl")" \
    == "This device takes only .zip firmware packages (Nordic DFU). No firmware was sent." ]] \
    || { echo "Nordic with .gbl: not refused" >&2; exit 1; }
[[ "$(run 2 "OTA with .zip" D4:3A:2C:A0:00:10 "$work/app.zip")" \
    == "This device takes only .gbl firmware images (Silicon Labs OTA). No firmware was sent." ]] \
    || { echo "OTA with .zip: not refused" >&2; exit 1; }
run 2 "missing file" D4:3A:2C:B0:00:20 "$work/absent.zip" >/dev/null
# the firmware page's rule: only .zip and .gbl files, refused before any radio work
cp "$work/image.gbl" "$work/image.bin"
[[ "$(run 2 "a .bin file" D4:3A:2C:A0:00:10 "$work/image.bin")" == "Only .zip and .gbl firmware files can be selected." ]] \
    || { echo "a .bin file: not refused with the firmware page's words" >&2; exit 1; }

# on a terminal: one progress bar redrawn in place (bytes, speed, time left), then the final line
if command -v script >/dev/null; then
    script -qefc "'$cli' update D4:3A:2C:A0:00:10 '$work/image.gbl' --demo" /dev/null >"$work/terminal.out" \
        || { echo "update on a terminal failed:" >&2; cat "$work/terminal.out" >&2; exit 1; }
    tr '\r' '\n' <"$work/terminal.out" | grep -q '^\[[#-]*\] *[0-9]*%  [0-9.]* [KM]*i*B of ' \
        || { echo "update on a terminal: no progress bar" >&2; cat -v "$work/terminal.out" >&2; exit 1; }
    if grep -q '^progress ' "$work/terminal.out"; then echo "progress lines on a terminal" >&2; exit 1; fi
    grep -q 'completed 100%' "$work/terminal.out" || { echo "update on a terminal: not completed" >&2; exit 1; }
    script -qefc "'$cli' scan --demo --seconds 2" /dev/null >"$work/countdown.out"
    grep -q 'Scanning: 0:02 left' "$work/countdown.out" \
        || { echo "scan on a terminal: no countdown" >&2; cat -v "$work/countdown.out" >&2; exit 1; }
fi
echo "update: ok"
