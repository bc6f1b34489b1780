#!/usr/bin/env bash
# Runs under xvfb-run: starts the program in a real window, waits for its window to be shown
# and the main menu to be painted, then closes it with SIGTERM and expects a clean exit.
# With SKARN_SCREENSHOT set to a file name, the screen is saved there as a PNG first.
set -u
program=$1
data=$2
user=$(mktemp -d)
trap 'rm -rf "$user"' EXIT
SDL_AUDIODRIVER=${SKARN_AUDIO_DRIVER:-dummy} SKARN_TRACE=1 "$program" --data "$data" --user "$user" >"$user/out" 2>&1 &
pid=$!
# Waits until the program has said the text, or ends the test.
wait_for() {
    for _ in $(seq 1 300); do
        grep -q "$1" "$user/out" && return 0
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    echo "never seen: $1"; cat "$user/out"; kill -9 $pid 2>/dev/null; exit 1
}
wait_for "first frame shown"
wait_for "main menu shown"
# An audio driver that is not there: the game runs on the silent output and says so once.
if [ -n "${SKARN_AUDIO_DRIVER:-}" ] && [ "$SKARN_AUDIO_DRIVER" != dummy ]; then
    [ "$(grep -c 'the game runs without sound' "$user/out")" -eq 1 ] \
        || { echo "no line on the missing sound"; cat "$user/out"; kill -9 $pid; exit 1; }
fi
# What the window really shows, read back from the X server; on a loaded machine the first
# presents can reach the server late, so the check is tried for a few seconds.
shown=0
for _ in $(seq 1 20); do
    sleep 0.5
    xwd -root -silent > "$user/screen.xwd"
    if python3 "$(dirname "$0")/check_screenshot.py" "$user/screen.xwd" > "$user/check"; then
        shown=1
        break
    fi
done
if [ $shown -eq 0 ]; then
    cat "$user/check"; kill -9 $pid 2>/dev/null; exit 1
fi
if [ -n "${SKARN_SCREENSHOT:-}" ]; then
    convert "xwd:$user/screen.xwd" "png:$SKARN_SCREENSHOT"
fi
kill -TERM $pid
wait $pid
status=$?
cat "$user/out"
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
