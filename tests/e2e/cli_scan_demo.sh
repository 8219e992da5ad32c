#!/usr/bin/env bash
# korvane-cli scan over the demo radio lists the demo scenario's known devices, in display
# order with their kinds and names, and none of its unknown or phantom ones.
set -euo pipefail

cli="${KORVANE_BUILD_DIR:?KORVANE_BUILD_DIR must point at the build folder}/korvane-cli"
output="$(mktemp)"
names="$(mktemp -d)"
trap 'rm -rf "$output" "$names"' EXIT

# a local name stored as the window stores it is listed with its device
"$cli" names set D4:3A:2C:10:00:01 "Cold room, north" --dir "$names" >/dev/null
"$cli" scan --demo --seconds 3 --json --dir "$names" > "$output"

python3 - "$output" <<'PY'
import json, sys

lines = [line for line in open(sys.argv[1]) if line.strip()]
assert lines, "scan printed no device list"
lists = [json.loads(line)["devices"] for line in lines]
last = {device["key"]: device for device in lists[-1]}

known = {
    "D4:3A:2C:10:00:01": ("sensor", "KORVANE TH-1 Climate"),
    "D4:3A:2C:10:00:02": ("sensor", "KORVANE TH-1 Climate"),
    "D4:3A:2C:30:00:03": ("sensor", "KORVANE MX-3 Motion"),
    "D4:3A:2C:40:00:04": ("sensor", "KORVANE DL-4 Door & Light"),
    "D4:3A:2C:A0:00:10": ("sensor", "KORVANE RL-16 Relay"),
    "D4:3A:2C:B0:00:20": ("sensor", "KORVANE NT-32 Temperature"),
    "D4:3A:2C:FA:00:FA": ("beacon", "KORVANE DK-250 Dev Kit"),
    "C8:FD:19:00:07:01": ("beacon", "KORVANE BT-7 Beacon Tag"),
    "C8:FD:19:00:07:02": ("beacon", "KORVANE BT-7 Beacon Tag"),
    "E0:6A:3D:00:00:01": ("gateway", "KORVANE Host Gateway"),
}
never = ["F4:5E:00:00:00:00", "D4:3A:2C:FF:00:FF", "D4:3A:2C:63:00:63", "5A:11:8E:42:9C:03",
         "7B:20:55:01:AA:0E", "4C:E1:73:00:12:34"]

missing = sorted(set(known) - set(last))
assert not missing, f"known devices missing from the last list: {missing}"
for key, (kind, name) in known.items():
    assert (last[key]["kind"], last[key]["name"]) == (kind, name), f"{key}: {last[key]['kind']} {last[key]['name']}"
    assert len(last[key]["sensorData"]) == 23, f"{key}: sensorData has {len(last[key]['sensorData'])} keys"
    assert last[key]["sensorData"]["mac"] == key
for devices in lists:
    shown = {device["key"] for device in devices}
    assert not shown & set(never), f"listed a device that must never be shown: {sorted(shown & set(never))}"

assert last["D4:3A:2C:10:00:01"]["localName"] == "Cold room, north", last["D4:3A:2C:10:00:01"]
assert last["D4:3A:2C:10:00:02"]["localName"] is None
# a list is printed only when it changed
assert all(a != b for a, b in zip(lines, lines[1:])), "the same list printed twice in a row"
# a definition's hidden groups are cleared: the climate sensor shows temperature, not acceleration
climate = last["D4:3A:2C:10:00:01"]["sensorData"]
assert climate["temp"] is not None and climate["accelerationX"] is None, climate
# devices already shown keep their relative order from one list to the next
for before, after in zip(lists, lists[1:]):
    kept = [d["key"] for d in before if d["key"] in {a["key"] for a in after}]
    assert [a["key"] for a in after if a["key"] in set(kept)] == kept, "display order moved"
print(f"ok: {len(lists)} lists, {len(last)} devices in the last")
PY
