#!/usr/bin/env bash
# Shows the program doing its job: sets up the machine, builds the program with its test hooks and
# the end-to-end rig into build-demo/, then starts the rig (sticks A and B, the local update and
# full-map services, a made-up sysfs tree) and the program on this desktop. Words on the terminal
# plug and pull the sticks and pace the services; see Tests/e2e/demo.py.
#
# Usage: scripts/demo.sh [--build DIR] [--headless] [--folder DIR]
#   --build DIR   take the program and the rig from an existing test-hooks build; no set-up, no build
#   --headless    a virtual desktop with a tray (also without a display), a screenshot after each word
#   --folder DIR  the demo folder (default: the build folder's demo/); emptied first, left afterwards
set -euo pipefail
cd "$(dirname "$0")/.."

build=""
passed=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="${2:?--build needs a folder}"; shift 2 ;;
    --folder) passed+=(--folder "${2:?--folder needs a folder}"); shift 2 ;;
    --headless) passed+=(--headless); shift ;;
    *) echo "usage: scripts/demo.sh [--build DIR] [--headless] [--folder DIR]" >&2; exit 2 ;;
  esac
done

if [ -z "$build" ]; then
  build=build-demo
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEODRIFT_TEST_HOOKS=ON \
    -DGEODRIFT_TESTS=ON -DGEODRIFT_BENCH=OFF
  cmake --build "$build" --parallel "$(nproc)" --target Geodrift geodrift_e2e_rig
fi

program="$build/Sources/Geodrift/Geodrift"
rig="$build/Tests/e2e/geodrift_e2e_rig"
for file in "$program" "$rig"; do
  [ -x "$file" ] || { echo "demo: $file is missing: build it in a test-hooks build" >&2; exit 2; }
done
# Only the test hooks point the program at the rig's services and sticks.
grep -q '^GEODRIFT_TEST_HOOKS:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null ||
  { echo "demo: $build is not a build with GEODRIFT_TEST_HOOKS=ON" >&2; exit 2; }

has_folder=no
for word in "${passed[@]+"${passed[@]}"}"; do [ "$word" = --folder ] && has_folder=yes; done
[ "$has_folder" = yes ] || passed+=(--folder "$build/demo")
exec python3 Tests/e2e/demo.py --program "$program" --rig "$rig" "${passed[@]}"
