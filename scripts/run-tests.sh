#!/usr/bin/env bash
# Sets up a machine, builds the console with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/ci --output-on-failure -j "$(nproc)"
