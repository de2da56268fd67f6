#!/usr/bin/env bash
# Sets up, builds and starts Vornakel on the current X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/app/vornakel
