#!/usr/bin/env bash
# A game maker's round: the sample packed by lkpack into one game.pack, its levels written as bindumps by lkqebindump,
# runs in packed mode with its XML data gone, in English and in Russian. The game must find its packages in the pack,
# its levels as bindumps, and run without errors until SIGTERM ends it in order. (Its play into the scenes from the
# pack is tests/main/packed_game_test.cpp.)
set -u
LKPACK="$1"
GAME="$2"
export LKGAMEPACK="$3" LKQEBINDUMP="$4"
WORK="$(mktemp -d)"
trap 'kill -9 ${RUN:-} 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" SDL_VIDEODRIVER=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; exit 1; }

# The build's own layout: the game folder and the tool's packages beside it, laid out as `make run PACKED=1` does.
mkdir -p "$WORK/build"
cp -r "$(dirname "$GAME")" "$WORK/build/game"
"$LKPACK" "$WORK/build/game" "$WORK/build/packed-sample/packages" >"$WORK/pack.out" 2>&1 ||
    fail "packing: $(cat "$WORK/pack.out")"
bash "$(dirname "$0")/../../scripts/layout-packed-game.sh" "$WORK/build" "$WORK/game" || fail "layout"
grep -q 'live="false"' "$WORK/game/game.xml" || fail "the sample's description has no live flag to turn off"
[ ! -e "$WORK/game/assets" ] || fail "the XML assets are still there"
[ ! -e "$WORK/game/packages" ] || fail "the packages lie beside the pack"
[ -f "$WORK/game/levels/_b_level_demo.xml" ] || fail "no bindump of the demo level"
[ ! -e "$WORK/game/levels/demo" ] || fail "the level's XML is still there"
head -c 4 "$WORK/game/game.pack" | od -An -tx1 | grep -q "4c 4b 50 02" || fail "no game.pack written"
for package in main_package video_package; do
    grep -aq "packages/$package.pkg" <(tr -d '\0' <"$WORK/game/game.pack") || fail "$package is not in the pack"
done

# Runs the packed game in a language for 3 s, ends it by SIGTERM and sets LOG to its log.
run_game() {
    sed -i "s/language=\"[a-z]*\"/language=\"$1\"/" "$WORK/game/game.xml"
    rm -rf "${XDG_DATA_HOME:?}"/*
    "$WORK/game/$(basename "$GAME")" >"$WORK/run.out" 2>&1 &
    RUN=$!
    sleep 3
    kill -TERM "$RUN"
    timeout 30 tail --pid="$RUN" -f /dev/null
    wait "$RUN"
    RC=$?
    [ "$RC" -eq 0 ] || fail "$1: exit code $RC: $(tail -n 20 "$WORK/run.out")"
    LOG="$(find "$XDG_DATA_HOME" -name log.lklog | head -n 1)"
    [ -n "$LOG" ] || fail "$1: no log.lklog"
}

# Each language of the sample runs on its resource profile: English on "cp", Russian on "ru"; each shows the intro
# from the main package in the pack.
for language in en ru; do
    run_game "$language"
    grep -q "SearchForBinPackages" "$LOG" || fail "the packed packages were not searched: $(head -n 40 "$LOG")"
    grep -q "shutdown complete" "$LOG" || fail "$language: no orderly shutdown"
    profile=cp
    [ "$language" = ru ] && profile=ru
    grep -q "Init resource system for profile '$profile'" "$LOG" || fail "$language: not on the profile $profile"
    # Folders without packs are reported by the pack scan; every other error is a failure of the packed run.
    errors="$(grep '\]\[3\]: ' "$LOG" | grep -v 'FindFirstFileW for path and mask')"
    [ -z "$errors" ] || fail "$language: errors in the packed run: $errors"
    grep -q "level 'demo' from the bindump '\./levels/_b_level_demo.xml'" "$LOG" ||
        fail "$language: the level was not read from its bindump: $(grep "qe" "$LOG")"
    grep -q "start: intro window" "$LOG" || fail "$language: the game did not reach its intro"
    grep -q "no template 'intro_window'" "$LOG" && fail "$language: the intro's template is not in the pack"
done
echo "packed sample: ok"
