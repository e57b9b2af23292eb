#!/usr/bin/env bash
# The program's tray icon, menu and screen on a real X server: Xvfb with a window manager
# (openbox) and a system tray (trayer) at the bottom, in English and in Hebrew. The icon must be
# embedded in the tray; a right click opens the menu, "Settings" opens the screen, "Quit" ends the
# program with 0.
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

# Right-clicks at x y and waits until one more window of the program is shown (the menu).
open_menu() {
    local before
    before=$(xdotool search --onlyvisible --class CHARTFIX1 | wc -l)
    xdotool mousemove "$1" "$2" click 3
    wait_for "[ \$(xdotool search --onlyvisible --class CHARTFIX1 | wc -l) -gt $before ]" || return 1
    sleep 0.3 # painted
}

# One run of the program in a language: tray icon, menu, "Settings" opens the screen, "Quit" ends
# the program with 0. Screenshots <language>-tray.png, -menu.png, -screen.png.
run_in() {
    local language=$1
    printf '{"language": "%s", "run at startup": "false"}' "$language" \
        >"$XDG_DATA_HOME/Veltor/CHARTFIX1/preferences.json"
    QT_QPA_PLATFORM=xcb "$program" >"$out/$language-program.log" 2>&1 &
    local pid=$!
    # The icon is a window of the program inside the tray's panel.
    local panel
    panel=$(xwininfo -root -tree | grep '("panel" "trayer")' | awk '{print $1}')
    wait_for "xwininfo -tree -id $panel | grep -q '(\"Geodrift\" \"CHARTFIX1\")'" || fail "$language: no tray icon in the tray"
    local icon x y w h
    icon=$(xwininfo -tree -id "$panel" | grep '("Geodrift" "CHARTFIX1")' | head -1)
    read -r x y < <(echo "$icon" | sed -E 's/.* \+(-?[0-9]+)\+(-?[0-9]+)$/\1 \2/')
    read -r w h < <(echo "$icon" | sed -E 's/.*\) +([0-9]+)x([0-9]+)\+.*/\1 \2/')
    sleep 0.3
    import -window root "$out/$language-tray.png"

    # The menu: "Open application" (disabled without a stick), "Settings", "Quit".
    open_menu $((x + w / 2)) $((y + h / 2)) || fail "$language: a right click opened no menu"
    import -window root "$out/$language-menu.png"
    xdotool key Down Return
    wait_for 'xdotool search --onlyvisible --name "^Geodrift$"' || fail "$language: \"Settings\" opened no screen"
    sleep 0.5
    import -window root "$out/$language-screen.png"

    open_menu $((x + w / 2)) $((y + h / 2)) || fail "$language: a right click opened no menu"
    xdotool key Down Down Return
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "$language: \"Quit\" did not end the program"
    fi
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$language: the program ended with $status"
}

mkdir -p "$XDG_DATA_HOME/Veltor/CHARTFIX1"
run_in en_GB
# Right to left: the menu's texts end 30 pixels before its right edge.
run_in he_IL
echo "tray, menu and screen shown; screenshots in $out"
