#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it with the built-in demo radio.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release korvane app
exec build/release/korvane --demo "$@"
