#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Quick when everything is already present; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev sqlite3
  libcrypto++-dev
  liblzma-dev xz-utils
  libgtest-dev libgmock-dev googletest
  openssl coreutils
  qtbase5-dev qttools5-dev-tools xvfb xauth
  libcurl4-openssl-dev curl
  rapidjson-dev
  libboost1.74-dev libboost-filesystem1.74-dev libboost-thread1.74-dev
  python3
  tar time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
