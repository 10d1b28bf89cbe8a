#!/usr/bin/env bash
# Builds the whole toolkit with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test. ctest's summary is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
