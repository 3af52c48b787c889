#!/usr/bin/env bash
# End-to-end check of the game executable, headless: it starts from another folder, logs its start-up to
# "log.lklog" in the user folder, a second instance started meanwhile exits at once with 0, and SIGTERM ends
# the first one with 0.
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

# The log appears once the application object exists.
LOG=""
for _ in $(seq 1 100); do
    LOG="$(find "$XDG_DATA_HOME" -name log.lklog 2>/dev/null | head -n 1)"
    [ -n "$LOG" ] && grep -q "app created" "$LOG" && break
    kill -0 "$FIRST" 2>/dev/null || fail "the game ended early: $(cat "$WORK/first.out")"
    sleep 0.1
done
[ -n "$LOG" ] || fail "no log.lklog under $XDG_DATA_HOME"
grep -q "app created" "$LOG" || fail "log.lklog lacks 'app created'"
for _ in $(seq 1 100); do
    grep -q "screen mode changed" "$LOG" && break
    sleep 0.1
done
grep -q "screen mode changed" "$LOG" || fail "the window was not opened: $(cat "$LOG")"

# A second instance is refused and ends by itself with 0.
timeout 20 "$GAME" >"$WORK/second.out" 2>&1
RC=$?
[ "$RC" -eq 0 ] || fail "second instance exit code $RC: $(cat "$WORK/second.out")"
kill -0 "$FIRST" 2>/dev/null || fail "the first instance ended when the second started"

sleep 1
kill -0 "$FIRST" 2>/dev/null || fail "the first instance did not keep running headless"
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
grep -q "shutdown complete" "$LOG" || fail "shutdown did not complete"
echo "PASS"
