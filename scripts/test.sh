#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
# Usage: scripts/test.sh [build-folder]   (GEODRIFT_ASAN=ON or GEODRIFT_TSAN=ON for a sanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEODRIFT_ASAN="${GEODRIFT_ASAN:-OFF}" -DGEODRIFT_TSAN="${GEODRIFT_TSAN:-OFF}" \
  -DGEODRIFT_TEST_HOOKS=ON
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
