#!/usr/bin/env bash
# korvane-cli without a usable radio, as a new user meets it: every radio command exits 3 with one
# line naming the cause and what to do, and none of the radio library's warnings unless --verbose.
# The causes are made as a real system makes them: the fake BlueZ with its adapter switched off or
# without an adapter, no BlueZ on the system bus at all, and a bus policy that denies BlueZ to us.
set -euo pipefail
source "${KORVANE_SOURCE_DIR:?}/tests/ble/fixtures/fake_bluez_session.bash"

# expect_unusable LABEL PATTERN COMMAND...: exit 3 and exactly one line on stderr matching PATTERN
expect_unusable() {
    local label="$1" pattern="$2"
    shift 2
    run_cli "$@"
    [[ "$status" == 3 ]] || fail "$label: exit $status, expected 3: $(cli_errors)"
    [[ "$(wc -l <"$work/cli.err")" == 1 ]] || fail "$label: expected one line: $(cli_errors)"
    grep -q "$pattern" "$work/cli.err" || fail "$label: no \"$pattern\": $(cli_errors)"
    [[ -z "$out" ]] || fail "$label: printed $out"
}

start_fake_bluez --powered off
expect_unusable "adapter off" "Bluetooth adapter is switched off: switch it on" scan --seconds 3
expect_unusable "adapter off, interval" "switched off" interval get D4:3A:2C:10:00:01
run_cli scan --seconds 3 --verbose
[[ "$status" == 3 ]] || fail "adapter off, --verbose: exit $status"
grep -q "switched off" "$work/cli.err" || fail "adapter off, --verbose: $(cli_errors)"
stop_fake_bluez

start_fake_bluez --no-adapter
expect_unusable "no adapter" "No Bluetooth adapter found" scan --seconds 3
# BlueZ leaves the bus: the bus stays, nobody owns org.bluez
kill "$bluez_pid" && wait "$bluez_pid" 2>/dev/null || true
bluez_pid=
expect_unusable "no service" "Bluetooth service is not running: start it" scan --seconds 3
stop_fake_bluez

# a system whose bus policy keeps this user away from BlueZ
config="$(mktemp)"
cat >"$config" <<'XML'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <policy context="mandatory">
    <deny send_destination="org.bluez"/>
  </policy>
</busconfig>
XML
FAKE_BLUEZ_BUS_CONFIG="$config" start_fake_bluez
expect_unusable "no permission" "may not use Bluetooth" scan --seconds 3
rm -f "$config"
echo "unusable radio: ok"
