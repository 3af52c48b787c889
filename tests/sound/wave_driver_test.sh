#!/usr/bin/env bash
# The engine is heard: the built showcase runs headless with OpenAL Soft's wave driver, which writes the mix to a
# file, on its overview page, the first (whose music loops); after SIGTERM the file must hold sound, not silence.
set -u
GAME="$1"
WORK="$(mktemp -d)"
trap 'kill -9 ${PID:-} 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" SDL_VIDEODRIVER=offscreen LK_SAMPLE_PAGE=1
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$WORK/out.wav" >"$WORK/alsoft.conf"
export ALSOFT_CONF="$WORK/alsoft.conf" ALSOFT_DRIVERS=wave

fail() { echo "FAIL: $*"; exit 1; }

"$GAME" >"$WORK/game.out" 2>&1 &
PID=$!
sleep 6
kill -0 "$PID" 2>/dev/null || fail "the showcase ended early: $(cat "$WORK/game.out")"
kill -TERM "$PID"
timeout 30 tail --pid="$PID" -f /dev/null
wait "$PID" || fail "exit code $?: $(cat "$WORK/game.out")"
PID=""
[ -s "$WORK/out.wav" ] || fail "no wave file: $(find "$XDG_DATA_HOME" -name log.lklog -exec cat {} \;)"

python3 - "$WORK/out.wav" <<'PY' || fail "the mix holds no sound: $(find "$XDG_DATA_HOME" -name log.lklog -exec grep -i -e sound -e openal {} \;)"
import array, sys
data = open(sys.argv[1], "rb").read()
# The wave driver writes a RIFF header with 16-bit samples, then the data chunk.
at = data.find(b"data")
assert data[:4] == b"RIFF" and at > 0, "not a wave file"
samples = array.array("h", data[at + 8:len(data) - (len(data) - at - 8) % 2])
loud = sum(1 for s in samples if abs(s) > 1000)
print("wave file: %d samples, %d above 1000" % (len(samples), loud))
sys.exit(0 if loud > 22050 else 1)
PY
