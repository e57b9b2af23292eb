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
  openssl coreutils ca-certificates
  qtbase5-dev qttools5-dev-tools xvfb xauth
  libcurl4-openssl-dev curl libssl-dev
  rapidjson-dev
  libboost1.74-dev libboost-filesystem1.74-dev libboost-thread1.74-dev
  python3
  tar time
)
# The tray program (Sources/Geodrift): translations, fonts ("Arial" is Liberation Sans), the
# autostart entry's validator and the start-up benchmark.
packages+=(qttools5-dev qttools5-dev-tools qtbase5-dev-tools fonts-liberation2 desktop-file-utils hyperfine)
# The tray icon's screenshot test: a virtual X display with a window manager and a system tray,
# window queries, a pointer to open the tray menu, and the screen grab.
packages+=(xvfb xauth openbox trayer x11-utils xdotool imagemagick)
# The end-to-end run (Tests/e2e): the same desktop in a D-Bus session of its own, the autostart
# entry's validator and the fonts of the screens.
packages+=(dbus desktop-file-utils fonts-liberation2)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The program's Montserrat faces (SIL Open Font License) come from the npm registry; the build
# takes them from this git-ignored cache folder and checks the archive's SHA-256.
root="$(cd "$(dirname "$0")/.." && pwd)"
font_cache="$root/.cache/fonts"
font_archive="$font_cache/expo-google-fonts-montserrat-0.4.2.tgz"
if [ ! -s "$font_archive" ]; then
  if ! command -v npm >/dev/null; then
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends npm
  fi
  mkdir -p "$font_cache"
  (cd "$font_cache" && npm pack --silent @expo-google-fonts/montserrat@0.4.2 >/dev/null)
fi
