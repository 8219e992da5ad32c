#!/usr/bin/env bash
# The walkthrough of the whole application, as a new user: the first start (intro, home page,
# zoom, a sensor renamed and its interval changed, the gateway configured, what goes wrong (a
# refused interval, a cancelled bound-sensor dialog, a gateway save that stops part way), a firmware
# update left while it runs and one run to its end, English and the dark theme), then a restart
# over the same data folder (and what goes wrong once more, in English). The application runs in
# a real window on a virtual X display; the screenshots of every step are left in
# <build>/artifacts/walkthrough/.
set -euo pipefail
build="${KORVANE_BUILD_DIR:?}"
driver="$build/tests/korvane_walkthrough"
if [ ! -x "$driver" ]; then
  echo "the walkthrough is built with the view tests (KORVANE_VIEW_TESTS=ON): $driver is missing" >&2
  exit 1
fi
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export KORVANE_DATA_DIR="$data"
export KORVANE_TEST_ARTIFACTS="$build/artifacts"
# the real window: an X display of its own, whatever the caller's platform was
unset QT_QPA_PLATFORM
for phase in FirstStart Restart; do
  echo "== $phase"
  xvfb-run -a -s "-screen 0 1920x1080x24" "$driver" --gtest_filter="Walkthrough.$phase"
done
