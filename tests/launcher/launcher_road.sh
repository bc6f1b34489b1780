#!/usr/bin/env bash
# Runs under xvfb-run: the launcher in a real window over a folder of stub installers, driven
# through xdotool with the pointer and the keys. Each stub writes a marker naming its language.
#   launcher_road.sh LAUNCHER DATA_FOLDER OUTPUT_FOLDER
# The screenshots are saved as launcher_dialog.png, launcher_pressed.png and
# launcher_failure.png in OUTPUT_FOLDER.
set -u
launcher=$1
data=$2
output=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill -9 ${pid:-} 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$output"
root="$work/disc root"
export SDL_AUDIODRIVER=dummy
# The X and D-Bus libraries keep a few allocations until the process ends.
export LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt:print_suppressions=0"

fail() {
    echo "FAILED: $*"
    [ -f "$work/err" ] && { echo "--- stderr of the launcher"; cat "$work/err"; }
    exit 1
}

make_stubs() {
    rm -rf "$root"
    for language in English French German; do
        mkdir -p "$root/$language"
        printf '#!/bin/sh\necho %s > "started %s"\n' "$language" "$language" > "$root/$language/Setup.exe"
        chmod +x "$root/$language/Setup.exe"
    done
}

# Starts the launcher and waits for its window to show the dialog.
start_launcher() {
    "$launcher" --root "$root" >"$work/out" 2>"$work/err" &
    pid=$!
    wid=$(timeout 40 xdotool search --sync --onlyvisible --name '^Skarn Super Tarsel$' | head -1)
    [ -n "$wid" ] || fail "the launcher's window never appeared"
    screenshot dialog "$work/dialog.png" || fail "the dialog never showed right"
}

# Waits until a screenshot of the window passes the check of the mode; the last try's PNG stays.
screenshot() {
    for _ in $(seq 1 150); do
        xwd -id "$wid" -silent > "$work/shot.xwd" 2>/dev/null &&
            python3 "$here/check_launcher_screenshot.py" "$work/shot.xwd" "$data" "$1" "$2" > "$work/check" &&
            return 0
        sleep 0.1
    done
    cat "$work/check"
    return 1
}

# Waits for the launcher to end with the status.
expect_exit() {
    for _ in $(seq 1 300); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && fail "the launcher did not end"
    wait $pid
    local status=$?
    pid=
    [ $status -eq "$1" ] || fail "exit status $status, expected $1"
}

# Expects the marker of the language only (none for "none"): the stub runs on its own after
# the launcher has ended, so it is given a moment.
expect_markers() {
    if [ "$1" != none ]; then
        for _ in $(seq 1 150); do
            [ -f "$root/started $1" ] && break
            sleep 0.1
        done
        [ "$(cat "$root/started $1" 2>/dev/null)" = "$1" ] || fail "no marker of $1"
    fi
    sleep 0.3
    for language in English French German; do
        [ "$language" = "$1" ] && continue
        [ -e "$root/started $language" ] && fail "the $language installer was started too"
    done
    return 0
}

click() {
    xdotool mousemove --window "$wid" "$1" "$2" click 1
}

keys() {
    xdotool mousemove --window "$wid" 160 90
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key "$@"
}

[ "$("$launcher" --version)" = "DVD Launcher Application 1, 0, 0, 0" ] || fail "--version"

# Button centres in window pixels: (23, 203), (122, 203) and (221, 203), each 75 x 57.
echo "a click on the French flag"
make_stubs
start_launcher
cp "$work/dialog.png" "$output/launcher_dialog.png"
click 159 231
expect_exit 0
expect_markers French

echo "Tab, Tab, Space"
make_stubs
start_launcher
keys Tab Tab space
expect_exit 0
expect_markers German

echo "a click on the German flag with its installer missing"
make_stubs
rm "$root/German/Setup.exe"
start_launcher
click 258 231
line="Cannot start German/Setup.exe: No such file or directory"
screenshot failure "$output/launcher_failure.png" || fail "no failure line in the window"
grep -qFx "$line" "$work/err" || fail "stderr does not hold: $line"
kill -0 $pid 2>/dev/null || fail "the launcher closed after the failure"
keys Escape
expect_exit 1
expect_markers none

echo "a press on the French flag released beside it"
make_stubs
start_launcher
xdotool mousemove --window "$wid" 159 231 mousedown 1
screenshot pressed "$output/launcher_pressed.png" || fail "the French button does not look held"
xdotool mousemove --window "$wid" 159 150 mouseup 1
sleep 0.3
kill -0 $pid 2>/dev/null || fail "the launcher closed on a release beside the button"
keys Escape
expect_exit 0
expect_markers none

echo "Escape at once"
make_stubs
start_launcher
keys Escape
expect_exit 0
expect_markers none

echo "the launcher's road passed; screenshots in $output"
