#!/usr/bin/env bash
# Sets up, builds and runs every test. Integration tests start their own X and sound servers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
