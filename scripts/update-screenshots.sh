#!/usr/bin/env bash
# Renews the README's screenshots (docs/screenshots/) from a walkthrough run of the ci build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
bash scripts/build.sh ci korvane_walkthrough
build="$PWD/build/ci"
KORVANE_BUILD_DIR="$build" bash tests/e2e/walkthrough.sh
shots="$build/artifacts/walkthrough"
mkdir -p docs/screenshots
# README name | walkthrough step
while IFS='|' read -r name step; do
  cp "$shots/$step.png" "docs/screenshots/$name.png"
done <<'LIST'
home|02_home
home_small_cards|03_stage_0
sensor_settings|04_sensor_named
gateway_binding|06_gateway_selection
firmware_update|07_dfu_progress
settings_dark|08_settings_english_dark
home_search|03_search
home_chart|03_card_chart
home_raw_advertisement|03_card_raw
LIST
echo "docs/screenshots/ renewed from $shots"
