#!/usr/bin/env bash
# Sets up the machine, builds the program into build-run/ (a build of its own, without the test
# hooks and without the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEODRIFT_TEST_HOOKS=OFF \
  -DGEODRIFT_TESTS=OFF -DGEODRIFT_BENCH=OFF
cmake --build build-run --parallel "$(nproc)" --target Geodrift
exec build-run/Sources/Geodrift/Geodrift "$@"
