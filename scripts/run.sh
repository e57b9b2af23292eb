#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
if [ -x build/Sources/Geodrift/Geodrift ]; then
  exec build/Sources/Geodrift/Geodrift "$@"
fi
echo "The tray application is not part of this build yet; the libraries are in build/Sources." >&2
