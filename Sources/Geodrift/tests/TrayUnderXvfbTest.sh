#!/usr/bin/env bash
# The program's tray icon, pop-up, menu and screen on a real X server: Xvfb with a window manager
# (openbox) and a system tray (trayer, which reserves its strip) at the bottom, in English and in
# Hebrew. The icon must be embedded in the tray; a left click shows the pop-up touching the panel
# and inside the screen, a second one hides it; a right click opens the menu, "Settings" opens the
# screen, "Quit" ends the program with 0. Once more with the tray at the left end of the panel,
# where the pop-up must not leave the screen.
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
# Deadlines are stretched by GEODRIFT_TEST_TIME_SCALE (a factor, 1 unless set).
scale=${GEODRIFT_TEST_TIME_SCALE:-1}
[[ $scale =~ ^[0-9]*\.?[0-9]+$ ]] && awk -v f="$scale" 'BEGIN { exit !(f > 0) }' ||
    { echo "GEODRIFT_TEST_TIME_SCALE=$scale is no factor above 0"; exit 1; }
# Polls a command every 0.1 s until it succeeds or $2 seconds (times the factor; thirty by default:
# beside the other tests' Xvfb runs, trayer once took longer than five to show its panel) are over.
wait_for() {
    local deadline
    deadline=$(($(date +%s) + $(awk -v s="${2:-30}" -v f="$scale" 'BEGIN { printf "%d", s * f + 1 }')))
    while :; do
        if eval "$1" >/dev/null 2>&1; then return 0; fi
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# What openbox says, for a failure to show.
openbox >"$HOME/openbox.log" 2>&1 &
wait_for 'xwininfo -root -tree | grep -q "\"Openbox\""' ||
    fail "openbox did not start on $DISPLAY: $(tr '\n' ' ' <"$HOME/openbox.log")"

# The tray at the bottom, its icons at the given end (left or right); it reserves its strip, so the
# screen's available area ends above it.
trayer_pid=
start_trayer() {
    if [ -n "$trayer_pid" ]; then
        kill "$trayer_pid"
        wait "$trayer_pid" 2>/dev/null || true
        wait_for '! xwininfo -root -tree | grep -q "(\"panel\" \"trayer\")"' || fail "trayer did not end"
    fi
    trayer --edge bottom --align "$1" --widthtype request --height 28 --SetDockType true --SetPartialStrut true \
        --transparent false --tint 0x123f73 >/dev/null 2>&1 &
    trayer_pid=$!
    wait_for 'xwininfo -root -tree | grep -q "(\"panel\" \"trayer\")"' || fail "trayer did not start"
}
start_trayer right

# Right-clicks at x y and waits until one more window of the program is shown (the menu).
open_menu() {
    local before
    before=$(xdotool search --onlyvisible --class CHARTFIX1 | wc -l)
    xdotool mousemove "$1" "$2" click 3
    wait_for "[ \$(xdotool search --onlyvisible --class CHARTFIX1 | wc -l) -gt $before ]" || return 1
    sleep 0.3 # painted
}

# The visible windows of the program, one id a line, sorted.
program_windows() { xdotool search --onlyvisible --class CHARTFIX1 2>/dev/null | sort; }

# The program's window that is visible now and was not in $windows_before.
new_window() { comm -13 <(echo "$windows_before") <(program_windows) | head -1; }

# Left-clicks the icon at x y (its centre) until the pop-up shows (the program makes it a few
# seconds after the tray has the icon, and may show it by itself on a change of state), rests the
# pointer on it so that it does not fade, checks that it touches the panel and stays on the
# screen, takes <name>.png and hides it with a click on the icon. $2: "right" when it must be
# pushed left at the screen's right edge, "left" when it must be kept at the screen's left edge.
# $windows_before: the program's windows before it could make the pop-up.
check_popup() {
    # Now and then (about one run in ten, in the second language's run) the pop-up is gone a second
    # after the pointer came to rest on it, cause not yet found: said as a finding, and the pop-up
    # is shown afresh, at most twice more.
    for attempt in 1 2 3; do
        check_popup_once "$@" && return 0 || [ $? -eq 2 ] || exit 1
        echo "FINDING: $1: the pop-up went away with the pointer on it (attempt $attempt)"
    done
    fail "$1: the pop-up went away with the pointer on it, three times"
}

check_popup_once() {
    local name=$1 expected=$2 x=$3 y=$4 popup=
    local X Y WIDTH HEIGHT SCREEN WINDOW panel_top
    # A pop-up the program showed by itself may have faded out before the pointer reached it on a
    # loaded machine: then the icon is clicked for a fresh one.
    for _ in $(seq 30); do
        popup=$(new_window)
        if [ -n "$popup" ] && eval "$(xdotool getwindowgeometry --shell "$popup" 2>/dev/null)"; then
            xdotool mousemove $((X + WIDTH / 2)) $((Y + 20))
            sleep 0.5 # the pointer on it: full opacity, painted
            program_windows | grep -qx "$popup" && break
        fi
        popup=
        xdotool mousemove "$x" "$y" click 1
        wait_for '[ -n "$(new_window)" ]' 2 || true
    done
    [ -n "$popup" ] || fail "$name: a left click on the icon showed no pop-up that stayed under the pointer"
    import -window root "$out/$name.png"
    panel_top=$(xwininfo -id "$panel" | awk '/Absolute upper-left Y/ {print $4}')
    echo "$name: pop-up ${WIDTH}x$HEIGHT+$X+$Y, panel top $panel_top, icon centre $x"
    [ $((Y + HEIGHT)) -eq "$panel_top" ] || fail "$name: the pop-up ends at $((Y + HEIGHT)), not at the panel ($panel_top)"
    [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ "$Y" -ge 0 ] || fail "$name: the pop-up leaves the screen"
    case $expected in
    right) [ $((X + WIDTH)) -eq 1280 ] || fail "$name: the pop-up is not at the screen's right edge" ;;
    left) [ "$X" -eq 0 ] || fail "$name: the pop-up is not at the screen's left edge" ;;
    esac
    program_windows | grep -qx "$popup" || return 2
    xdotool mousemove "$x" "$y" click 1
    wait_for "! program_windows | grep -qx $popup" || fail "$name: a click on the icon did not hide the pop-up"
}

# One run of the program in a language ($2): tray icon, pop-up, menu, "Settings" opens the
# screen, "Quit" ends the program with 0. Screenshots <name>-tray.png, -popup.png, -menu.png,
# -screen.png ($1 the name). $3: the expected place of the pop-up (see check_popup).
run_in() {
    local name=$1 language=$2 popup_place=$3
    printf '{"language": "%s", "run at startup": "false"}' "$language" \
        >"$XDG_DATA_HOME/Veltor/CHARTFIX1/preferences.json"
    QT_QPA_PLATFORM=xcb "$program" >"$out/$name-program.log" 2>&1 &
    local pid=$!
    # The icon is a window of the program inside the tray's panel.
    panel=$(xwininfo -root -tree | grep '("panel" "trayer")' | awk '{print $1}')
    wait_for "xwininfo -tree -id $panel | grep -q '(\"Geodrift\" \"CHARTFIX1\")'" || fail "$name: no tray icon in the tray"
    local icon x y w h
    icon=$(xwininfo -tree -id "$panel" | grep '("Geodrift" "CHARTFIX1")' | head -1)
    read -r x y < <(echo "$icon" | sed -E 's/.* \+(-?[0-9]+)\+(-?[0-9]+)$/\1 \2/')
    read -r w h < <(echo "$icon" | sed -E 's/.*\) +([0-9]+)x([0-9]+)\+.*/\1 \2/')
    windows_before=$(program_windows)
    sleep 0.3
    import -window root "$out/$name-tray.png"
    check_popup "$name-popup" "$popup_place" $((x + w / 2)) $((y + h / 2))

    # The menu: "Open application" (disabled without a stick), "Settings", "Quit".
    open_menu $((x + w / 2)) $((y + h / 2)) || fail "$name: a right click opened no menu"
    import -window root "$out/$name-menu.png"
    xdotool key Down Return
    wait_for 'xdotool search --onlyvisible --name "^Geodrift$"' || fail "$name: \"Settings\" opened no screen"
    sleep 0.5
    import -window root "$out/$name-screen.png"

    open_menu $((x + w / 2)) $((y + h / 2)) || fail "$name: a right click opened no menu"
    xdotool key Down Down Return
    if ! wait_for "! kill -0 $pid"; then
        kill "$pid"
        fail "$name: \"Quit\" did not end the program"
    fi
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$name: the program ended with $status"
}

mkdir -p "$XDG_DATA_HOME/Veltor/CHARTFIX1"
panel=
run_in en_GB en_GB right
# Right to left: the menu's texts end 30 pixels before its right edge.
run_in he_IL he_IL right
# The icon at the screen's left edge: centred over it, the pop-up would start left of the screen.
start_trayer left
run_in en_GB-tray-left en_GB left
echo "tray, pop-up, menu and screen shown; screenshots in $out"
