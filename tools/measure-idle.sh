#!/usr/bin/env bash
# How much processor the program takes while nothing happens: starts it on the main menu, lets
# it settle, then reads its CPU time (user + system, all threads) over a
# stretch of seconds and prints the share of one core, and each thread's share.
#
#   tools/measure-idle.sh PROGRAM DATA [SECONDS] [--window]
#
# Headless by default (no window, no sound device); with --window it opens a real window with
# the dummy sound driver, so run it under xvfb-run (xvfb-run -a tools/measure-idle.sh ...).
set -u
program=$1
data=$2
seconds=${3:-20}
mode=${4:---headless}
settle=3
user=$(mktemp -d)
trap 'kill -9 $pid 2>/dev/null; rm -rf "$user"' EXIT
if [ "$mode" = "--window" ]; then
    SDL_AUDIODRIVER=dummy "$program" --data "$data" --user "$user" --window >"$user/out" 2>&1 &
else
    "$program" --data "$data" --user "$user" --headless >"$user/out" 2>&1 &
fi
pid=$!
sleep $settle
if ! kill -0 $pid 2>/dev/null; then
    echo "the program ended early:"; cat "$user/out"; exit 1
fi
# Nanoseconds on a processor and the number of times switched in, of one thread.
cpu_of() { awk '{print $1, $3}' "$1/schedstat" 2>/dev/null; }
declare -A before
for t in /proc/$pid/task/*; do before[$t]=$(cpu_of $t); done
sleep "$seconds"
total=0
for t in /proc/$pid/task/*; do
    read -r b bs <<<"${before[$t]:-0 0}"
    read -r a as <<<"$(cpu_of $t)"
    [ -n "$a" ] || continue
    name=$(cat $t/comm 2>/dev/null)
    awk -v a="$a" -v b="$b" -v as="$as" -v bs="$bs" -v s="$seconds" -v n="$name" -v t="${t##*/}" \
        'BEGIN { printf "  thread %-8s %-16s %6.3f%%  %6.0f wake-ups/s\n", t, n, 100 * (a - b) / 1e9 / s, (as - bs) / s }'
    total=$((total + a - b))
done
awk -v ns="$total" -v s="$seconds" 'BEGIN { printf "idle: %.2f%% of one core over %d s\n", 100 * ns / 1e9 / s, s }'
kill -TERM $pid
wait $pid 2>/dev/null
