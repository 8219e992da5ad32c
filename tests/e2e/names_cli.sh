#!/usr/bin/env bash
# korvane-cli names: set, list and clear local device names in a fresh folder, refuse bad
# input, and refuse to open the store while another process holds its lock.
set -euo pipefail
cli="${KORVANE_BUILD_DIR:?}/korvane-cli"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -z "$("$cli" names list --dir "$dir")" ] || fail "a fresh store lists records"
[ -f "$dir/devicelocaldata.hive" ] || fail "no frame log created"

out="$("$cli" names set c8:fd:19:01:02:03 'Kitchen "north"' --dir "$dir")"
[ "$out" = '{"deviceKey":"C8:FD:19:01:02:03","localDeviceName":"Kitchen \"north\"","isTransmittable":false}' ] \
  || fail "set printed: $out"
"$cli" names set C8:FD:19:0A:0B:0C Porch --dir "$dir" >/dev/null
"$cli" names set C8:FD:19:01:02:03 Oven --dir "$dir" >/dev/null
expected='{"deviceKey":"C8:FD:19:01:02:03","localDeviceName":"Oven","isTransmittable":false}
{"deviceKey":"C8:FD:19:0A:0B:0C","localDeviceName":"Porch","isTransmittable":false}'
[ "$("$cli" names list --dir "$dir")" = "$expected" ] || fail "list after set: $("$cli" names list --dir "$dir")"

"$cli" names clear C8:FD:19:0A:0B:0C --dir "$dir" >/dev/null
"$cli" names list --dir "$dir" | grep -qx '{"deviceKey":"C8:FD:19:0A:0B:0C","localDeviceName":null,"isTransmittable":false}' \
  || fail "clear did not remove the name"
"$cli" names clear 00:11:22:33:44:55 --dir "$dir" >/dev/null || fail "clearing an unknown device failed"
[ "$("$cli" names list --dir "$dir" | wc -l)" -eq 2 ] || fail "clearing an unknown device stored a record"

# bad input: a clear error, a non-zero exit, nothing stored
before="$(cat "$dir/devicelocaldata.hive" | od -An -tx1)"
for args in "set C8:FD:19 Name" "set C8:FD:19:01:02:0G Name" "clear ../../etc" "set C8:FD:19:01:02:03" \
            "rename C8:FD:19:01:02:03 x" "list extra"; do
  # shellcheck disable=SC2086
  if "$cli" names $args --dir "$dir" >/dev/null 2>"$dir/err"; then fail "accepted: names $args"; fi
  grep -q "Usage: korvane-cli names" "$dir/err" || fail "no usage for: names $args"
done
if "$cli" names set C8:FD:19:01:02:03 "" --dir "$dir" 2>/dev/null; then fail "accepted an empty name"; fi
[ "$(od -An -tx1 < "$dir/devicelocaldata.hive")" = "$before" ] || fail "bad input changed the store"

# another process holds the store: a clear message, the store untouched
if command -v flock >/dev/null; then
  flock "$dir/devicelocaldata.lock" sleep 30 &
  holder=$!
  for _ in $(seq 50); do
    flock -n "$dir/devicelocaldata.lock" true 2>/dev/null || break
    sleep 0.1
  done
  if "$cli" names set C8:FD:19:01:02:03 Other --dir "$dir" >/dev/null 2>"$dir/err"; then
    kill "$holder"; fail "opened the store while it was locked"
  fi
  kill "$holder"; wait "$holder" 2>/dev/null || true
  grep -q "Another running instance of KORVANE" "$dir/err" || fail "unclear message: $(cat "$dir/err")"
  [ "$(od -An -tx1 < "$dir/devicelocaldata.hive")" = "$before" ] || fail "the locked store was changed"
fi
echo "names_cli: 1 passed, 0 failed"
