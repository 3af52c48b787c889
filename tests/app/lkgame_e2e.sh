#!/usr/bin/env bash
# End-to-end check of the game executable, headless: a start whose screen mode can't be set ends with an
# error shown and a failure code, and leaves nothing that blocks the next start; SIGTERM during the start ends
# the game in order; started from another folder it opens its log "log.lklog" in the user folder and keeps
# running; a second instance started meanwhile shuts down and exits at once with 0; SIGTERM ends the first one
# with 0 after an orderly shutdown.
set -u
GAME="$1"
WORK="$(mktemp -d)"
trap 'kill -9 ${FIRST:-} ${EARLY:-} 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" SDL_VIDEODRIVER=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$WORK"

fail() { echo "FAIL: $*"; exit 1; }
user_log() { find "$XDG_DATA_HOME" -name log.lklog 2>/dev/null | head -n 1; }

# No OpenGL 3.3 context, and no EGL at all: the reason reaches the user (stderr without a display) and the log.
for broken in MESA_GL_VERSION_OVERRIDE=3.2 SDL_VIDEO_EGL_DRIVER=/nonexistent; do
    env "$broken" timeout 30 "$GAME" >"$WORK/broken.out" 2>"$WORK/broken.err"
    RC=$?
    [ "$RC" -eq 1 ] || fail "$broken: exit code $RC (1 expected): $(cat "$WORK/broken.err")"
    grep -q "The game can not start: the screen mode can not be set" "$WORK/broken.err" ||
        fail "$broken: no message on stderr: $(cat "$WORK/broken.err")"
    for line in "the screen mode can not be set" "shutdown complete"; do
        grep -q "$line" "$(user_log)" || fail "$broken: log.lklog lacks '$line': $(cat "$(user_log)")"
    done
done

# SIGTERM while the game is still starting (its start-up log exists, its window does not yet).
rm -f "$XDG_RUNTIME_DIR/startup.lklog"
"$GAME" >"$WORK/early.out" 2>&1 &
EARLY=$!
for _ in $(seq 1 500); do
    [ -e "$XDG_RUNTIME_DIR/startup.lklog" ] && break
    sleep 0.01
done
kill -TERM "$EARLY"
timeout 30 tail --pid="$EARLY" -f /dev/null
wait "$EARLY"
RC=$?
EARLY=""
[ "$RC" -eq 0 ] || fail "SIGTERM during the start: exit code $RC: $(cat "$WORK/early.out")"
grep -q "shutdown complete" "$(user_log)" || fail "SIGTERM during the start: no orderly shutdown: $(cat "$(user_log)")"

# The next start works: nothing of the earlier ones blocks it.
rm -rf "${XDG_DATA_HOME:?}"/*
"$GAME" >"$WORK/first.out" 2>&1 &
FIRST=$!

LOG=""
for _ in $(seq 1 100); do
    LOG="$(user_log)"
    [ -n "$LOG" ] && break
    kill -0 "$FIRST" 2>/dev/null || fail "the game ended early: $(cat "$WORK/first.out")"
    sleep 0.1
done
[ -n "$LOG" ] || fail "no log.lklog under $XDG_DATA_HOME"
# Time to open the window and run frames.
sleep 2
kill -0 "$FIRST" 2>/dev/null || fail "the game did not keep running headless: $(cat "$WORK/first.out")"

# A second instance is refused, shuts down in order (its log stays the start-up log) and ends by itself with 0.
timeout 20 "$GAME" >"$WORK/second.out" 2>&1
RC=$?
[ "$RC" -eq 0 ] || fail "second instance exit code $RC: $(cat "$WORK/second.out")"
for line in "another instance is running" "shutdown complete"; do
    grep -q "$line" "$XDG_RUNTIME_DIR/startup.lklog" ||
        fail "second instance: startup.lklog lacks '$line': $(cat "$XDG_RUNTIME_DIR/startup.lklog")"
done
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
for line in "app created" "screen mode changed" "main window: intro_window" "shutdown complete"; do
    grep -q "$line" "$LOG" || fail "log.lklog lacks '$line': $(cat "$LOG")"
done
# The sample's collection and its package "main_package" are found and loaded in live mode.
grep -q "is not registered\|Can not load collection\|Can not load package" "$LOG" && fail "the sample's resources did not load: $(cat "$LOG")"
echo "PASS"
