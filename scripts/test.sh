#!/usr/bin/env bash
# Builds the whole toolkit with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test; the monitor driver's tests, whose threads meet in the
# record buffer and the IRP queues, run once more under ThreadSanitizer.
# ctest's summary of the whole suite is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# ThreadSanitizer cannot share a build with AddressSanitizer: its one test
# program is built in the plain tree, and nothing else there.
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target trz_trzmon_tsan_tests
failed=0
ctest --preset default -L tsan -j "$jobs" || failed=1
# Two test programs more than processors: the longest ones mostly wait for
# their peers and time-outs, and the others use the time they leave.
ctest --preset asan -j "$((jobs + 2))" || failed=1
exit "$failed"
