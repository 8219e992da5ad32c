#!/usr/bin/env bash
# korvane-cli scan --record, then --replay of the recording: the replay lists the same devices as
# the live scan; a damaged line is reported with its number and the rest still plays. --filter and
# --kind keep what the home page's search keeps; --csv writes the export.
set -euo pipefail

cli="${KORVANE_BUILD_DIR:?KORVANE_BUILD_DIR must point at the build folder}/korvane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# no local names from the user's own store
export KORVANE_DATA_DIR="$work/data"

"$cli" scan --demo --seconds 3 --record "$work/site.jsonl" --json >"$work/live.jsonl" 2>"$work/live.err" \
    || fail "live scan: exit $?: $(cat "$work/live.err")"
head -n 1 "$work/site.jsonl" | grep -q '^{"format":"korvane-scan-recording","version":1,' \
    || fail "no header: $(head -n 1 "$work/site.jsonl")"
grep -q '"packet":"advertisement"' "$work/site.jsonl" || fail "no advertisement recorded"
grep -q '"packet":"scanResponse"' "$work/site.jsonl" || fail "no scan response recorded"

# a damaged third line
sed -i '3s/.*/{"offsetMs": "soon", "address": 12/' "$work/site.jsonl"
status=0
"$cli" scan --replay "$work/site.jsonl" --speed 2 --json >"$work/replay.jsonl" 2>"$work/replay.err" || status=$?
[[ "$status" == 0 ]] || fail "replay: exit $status: $(cat "$work/replay.err")"
[[ "$(wc -l <"$work/replay.err")" == 1 ]] || fail "expected one problem line: $(cat "$work/replay.err")"
grep -q "^replay: $work/site.jsonl line 3: " "$work/replay.err" || fail "bad line not reported: $(cat "$work/replay.err")"

python3 - "$work/live.jsonl" "$work/replay.jsonl" <<'PY'
import json, sys

def lists(path):
    lines = [line for line in open(path) if line.strip()]
    assert lines, f"{path}: no device list"
    return [{d["key"]: d for d in json.loads(line)["devices"]} for line in lines]

live, replay = lists(sys.argv[1])[-1], lists(sys.argv[2])[-1]
# the lists are published at the scan's own pace, so the two runs need not show the same readings at
# the same moment (test_ble's ScanReplay checks every result decodes the same); the devices do match
assert set(live) == set(replay), f"devices differ: {sorted(set(live) ^ set(replay))}"
for key, device in live.items():
    assert (device["kind"], device["name"]) == (replay[key]["kind"], replay[key]["name"]), (device, replay[key])
print(f"ok: {len(live)} devices in both last lists")
PY

# the same matcher as the home page's search: an address fragment without colons, a hardware name
"$cli" scan --replay "$work/site.jsonl" --speed 4 --json --filter d43a2c10 >"$work/filtered.jsonl" 2>/dev/null
"$cli" scan --replay "$work/site.jsonl" --speed 4 --json --kind gateways,beacons >"$work/kinds.jsonl" 2>/dev/null
python3 - "$work/filtered.jsonl" "$work/kinds.jsonl" <<'PY'
import json, sys
filtered = json.loads(open(sys.argv[1]).read().split("\n")[-2])["devices"]
assert filtered and all(d["key"].startswith("D4:3A:2C:10") for d in filtered), filtered
kinds = json.loads(open(sys.argv[2]).read().split("\n")[-2])["devices"]
keys = {d["key"] for d in kinds}
assert "E0:6A:3D:00:00:01" in keys and "C8:FD:19:00:07:01" in keys, keys
assert "D4:3A:2C:10:00:01" not in keys and "D4:3A:2C:10:00:02" not in keys, keys  # sensors, one hiding its iBeacon
PY

# the export: one header and one line per device, the same columns as the home page's export
"$cli" scan --replay "$work/site.jsonl" --speed 4 --csv >"$work/site.csv" 2>/dev/null
python3 - "$work/site.csv" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))
assert rows[0][:6] == ["address", "local name", "hardware name", "kind", "signal [dBm]", "last seen"], rows[0]
assert "temp [°C]" in rows[0], rows[0]
body = {row[0]: row for row in rows[1:]}
assert body["E0:6A:3D:00:00:01"][3] == "gateway", body["E0:6A:3D:00:00:01"]
assert body["C8:FD:19:00:07:01"][3] == "beacon", body["C8:FD:19:00:07:01"]
assert body["D4:3A:2C:10:00:01"][2] == "KORVANE TH-1 Climate", body["D4:3A:2C:10:00:01"]
assert all(len(row) == len(rows[0]) for row in rows), "ragged rows"
print(f"ok: {len(body)} devices exported")
PY

# a recording with no usable scan result: exit 2 and one line saying so, not a silent empty scan
{ head -n 1 "$work/site.jsonl"; echo '{"offsetMs": "soon"}'; } >"$work/unusable.jsonl"
status=0
"$cli" scan --replay "$work/unusable.jsonl" --seconds 2 >"$work/unusable.out" 2>"$work/unusable.err" || status=$?
[[ "$status" == 2 ]] || fail "unusable recording: exit $status: $(cat "$work/unusable.err")"
grep -q "no usable scan result" "$work/unusable.err" || fail "unusable recording: $(cat "$work/unusable.err")"
[[ ! -s "$work/unusable.out" ]] || fail "unusable recording printed: $(cat "$work/unusable.out")"

# the replay is the radio of every command: a recorded device cannot be connected
status=0
"$cli" interval get D4:3A:2C:10:00:01 --replay "$work/site.jsonl" >/dev/null 2>"$work/interval.err" || status=$?
[[ "$status" == 1 ]] || fail "interval over a replay: exit $status: $(cat "$work/interval.err")"
echo "replay: ok"
