#!/usr/bin/env bash
# The program's tray icon, menu and screen on a real X server: Xvfb with a window manager
# (openbox) and a system tray (trayer) at the bottom. The icon must be embedded in the tray; a
# right click opens the menu, "Settings" opens the screen, "Quit" ends the program with 0.
# Screenshots go to <folder>/TrayUnderXvfb/. Exits 77 (skipped) when a tool is missing.
# Usage: TrayUnderXvfbTest.sh <Geodrift executable> <screenshot folder>
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    for tool in xvfb-run Xvfb xauth openbox trayer xwininfo xdotool import; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
    done
    program=$1
    out=$2/TrayUnderXvfb
    mkdir -p "$out"
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -p "$home/home" "$home/config" "$home/data" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    export HOME=$home/home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/runtime
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --inside "$program" "$out"
fi

program=$2
out=$3
fail() { echo "FAILED: $*"; import -window root "$out/failure.png" || true; exit 1; }
# Polls a command for up to five seconds.
wait_for() { for _ in $(seq 50); do if eval "$1" >/dev/null 2>&1; then return 0; fi; sleep 0.1; done; return 1; }

openbox >/dev/null 2>&1 &
wait_for 'xwininfo -root -tree | grep -q "\"Openbox\""' || fail "openbox did not start"
trayer --edge bottom --align right --widthtype request --height 28 --SetDockType true --transparent false \
    --tint 0x123f73 >/dev/null 2>&1 &
wait_for 'xwininfo -root -tree | grep -q "(\"panel\" \"trayer\")"' || fail "trayer did not start"

QT_QPA_PLATFORM=xcb "$program" >"$out/program.log" 2>&1 &
pid=$!
# The icon is a window of the program inside the tray's panel.
panel=$(xwininfo -root -tree | grep '("panel" "trayer")' | awk '{print $1}')
wait_for "xwininfo -tree -id $panel | grep -q '(\"Geodrift\" \"CHARTFIX1\")'" || fail "no tray icon in the tray"
icon=$(xwininfo -tree -id "$panel" | grep '("Geodrift" "CHARTFIX1")' | head -1)
read -r x y < <(echo "$icon" | sed -E 's/.* \+(-?[0-9]+)\+(-?[0-9]+)$/\1 \2/')
read -r w h < <(echo "$icon" | sed -E 's/.*\) +([0-9]+)x([0-9]+)\+.*/\1 \2/')
sleep 0.3
import -window root "$out/tray.png"

# The menu: "Open application" (disabled without a stick), "Settings", "Quit".
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
sleep 0.7
import -window root "$out/menu.png"
xdotool key Down Return
wait_for 'xdotool search --onlyvisible --name "^Geodrift$"' || fail "\"Settings\" opened no screen"
sleep 0.5
import -window root "$out/screen.png"

xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
sleep 0.7
xdotool key Down Down Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "\"Quit\" did not end the program"; }
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "tray, menu and screen shown; screenshots in $out"
