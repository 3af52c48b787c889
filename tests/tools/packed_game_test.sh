#!/usr/bin/env bash
# A game maker's round: the sample packed by lkpack into one game.pack, its levels written as bindumps by lkqebindump,
# runs in packed mode with its XML data gone, in English and in Russian. The game must find "main_package" in the pack, play the video page from the videos'
# package and run without errors until SIGTERM ends it in order; its Level page finds every asset its scene names.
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

# Runs the packed game in a language on a page of the sample for 3 s, ends it by SIGTERM and sets LOG to its log.
run_page() {
    sed -i "s/language=\"[a-z]*\"/language=\"$1\"/" "$WORK/game/game.xml"
    rm -rf "${XDG_DATA_HOME:?}"/*
    LK_SAMPLE_PAGE=$2 "$WORK/game/$(basename "$GAME")" >"$WORK/run.out" 2>&1 &
    RUN=$!
    sleep 3
    kill -TERM "$RUN"
    timeout 30 tail --pid="$RUN" -f /dev/null
    wait "$RUN"
    RC=$?
    [ "$RC" -eq 0 ] || fail "$1, page $2: exit code $RC: $(tail -n 20 "$WORK/run.out")"
    LOG="$(find "$XDG_DATA_HOME" -name log.lklog | head -n 1)"
    [ -n "$LOG" ] || fail "$1, page $2: no log.lklog"
}

# Each language of the sample runs on its resource profile: English on "cp", Russian on "ru"; each starts on the
# video page, whose videos come from their package in the pack.
for language in en ru; do
    run_page "$language" 4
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
    grep -q "video page: playing 2 of 2 videos" "$LOG" ||
        fail "$language: the video page lacks its videos: $(grep "video page" "$LOG")"
done
# The Level page's scene draws every picture, clip and video it names: each comes from a package that the level
# or the scene lists, since nothing loose lies beside the pack.
run_page en 12
grep -q "scene_a" "$LOG" || fail "level page: scene_a was not opened: $(grep "qe" "$LOG")"
missing="$(grep "Unknown [a-z]* '.*': it is not drawn" "$LOG")"
[ -z "$missing" ] || fail "level page: $missing"
# The sounds come from the packed package too: the music is heard.
bash "$(dirname "$0")/../sound/wave_driver_test.sh" "$WORK/game/$(basename "$GAME")" || fail "no sound in packed mode"
echo "packed sample: ok"
