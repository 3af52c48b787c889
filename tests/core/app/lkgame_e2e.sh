#!/usr/bin/env bash
# End-to-end check of the game executable, headless: started from another folder it opens its log
# "log.lklog" in the user folder and keeps running; a second instance started meanwhile exits at once with 0;
# SIGTERM ends the first one with 0 after an orderly shutdown.
set -u
GAME="$1"
WORK="$(mktemp -d)"
trap 'kill -9 "${FIRST:-}" 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" SDL_VIDEODRIVER=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$WORK"

fail() { echo "FAIL: $*"; exit 1; }

"$GAME" >"$WORK/first.out" 2>&1 &
FIRST=$!

LOG=""
for _ in $(seq 1 100); do
    LOG="$(find "$XDG_DATA_HOME" -name log.lklog 2>/dev/null | head -n 1)"
    [ -n "$LOG" ] && break
    kill -0 "$FIRST" 2>/dev/null || fail "the game ended early: $(cat "$WORK/first.out")"
    sleep 0.1
done
[ -n "$LOG" ] || fail "no log.lklog under $XDG_DATA_HOME"
# Time to open the window and run frames.
sleep 2
kill -0 "$FIRST" 2>/dev/null || fail "the game did not keep running headless: $(cat "$WORK/first.out")"

# A second instance is refused and ends by itself with 0.
timeout 20 "$GAME" >"$WORK/second.out" 2>&1
RC=$?
[ "$RC" -eq 0 ] || fail "second instance exit code $RC: $(cat "$WORK/second.out")"
sleep 0.5
kill -0 "$FIRST" 2>/dev/null || fail "the first instance ended when the second started"

kill -TERM "$FIRST"
for _ in $(seq 1 100); do
    kill -0 "$FIRST" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$FIRST" 2>/dev/null && fail "SIGTERM did not end the game"
wait "$FIRST"
RC=$?
FIRST=""
[ "$RC" -eq 0 ] || fail "exit code $RC after SIGTERM: $(cat "$WORK/first.out")"
for line in "app created" "screen mode changed" "shutdown complete"; do
    grep -q "$line" "$LOG" || fail "log.lklog lacks '$line': $(cat "$LOG")"
done
# The sample's collection and its package "main_package" are found and loaded in live mode.
grep -q "is not registered\|Can not load collection\|Can not load package" "$LOG" && fail "the sample's resources did not load: $(cat "$LOG")"
echo "PASS"
