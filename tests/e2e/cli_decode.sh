#!/usr/bin/env bash
# korvane-cli decode prints one payload's readings as one JSON object and rejects bad input.
set -euo pipefail

cli="${KORVANE_BUILD_DIR:?KORVANE_BUILD_DIR must point at the build folder}/korvane-cli"

check() { # expected-output arguments...
    local expected="$1"; shift
    local actual
    actual="$("$cli" decode "$@")"
    if [[ "$actual" != "$expected" ]]; then
        echo "decode $*: got $actual, expected $expected" >&2
        exit 1
    fi
}

check '{"hw":1,"sw":9,"lifetime":86400000000,"power":3,"collision":true,"input0":true,"input1":true,"accelerationX":0.1,"accelerationY":-0.2,"accelerationZ":1,"hall":7,"lux":300,"humidity":45.5,"temp":21.5,"co2":400,"alarm1":true,"alarm2":true}' \
    --company 65535 --hex 0000000109000151801e0c8a6ce407012c11c60866000190
check '{"uuid":"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9","major":32768,"minor":2,"accuracy":-59}' \
    --company 0x004C --hex "02 15 0a 1b 2c 3d 4e 5f 60 71 82 93 a4 b5 c6 d7 e8 f9 80 00 00 02 c5"
check '{}' --company 65535 --hex 000000
check '{}' --company 6 --hex 00000001090001518001

for bad in "--company 65536 --hex 00" "--company x --hex 00" "--company 1 --hex 0" "--company 1 --hex zz" \
           "--company 1" "--hex 00" "--company 1 --hex 00 extra"; do
    # shellcheck disable=SC2086
    if "$cli" decode $bad >/dev/null 2>&1; then
        echo "decode $bad: accepted" >&2
        exit 1
    fi
done
echo ok
