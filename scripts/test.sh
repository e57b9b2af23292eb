#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
# Usage: scripts/test.sh [build-folder]   (GEODRIFT_ASAN=ON or GEODRIFT_TSAN=ON for a sanitizer build;
# GEODRIFT_TEST_TIME_SCALE=<factor> stretches every test deadline and time-out on a slow or busy machine)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEODRIFT_ASAN="${GEODRIFT_ASAN:-OFF}" -DGEODRIFT_TSAN="${GEODRIFT_TSAN:-OFF}" \
  -DGEODRIFT_TEST_HOOKS=ON
cmake --build "$build" --parallel "$(nproc)"
# The tests read the factor themselves, CMake scaled the time-outs it sets; this one is for the rest.
timeout=$(awk -v f="${GEODRIFT_TEST_TIME_SCALE:-1}" 'BEGIN { printf "%d", 600 * f + 0.999 }')
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout "$timeout"
