#!/usr/bin/env bash
# Lays out the sample as a player gets it: the built game folder without its XML data, the packages lkpack wrote
# (the main package and the videos' package) in one game.pack, the levels as the bindumps lkqebindump writes, and
# the description switched to packed mode.
# Usage: layout-packed-game.sh <build folder> <output folder>; LKGAMEPACK and LKQEBINDUMP name the pack writer and
# the bindump writer when they are not the build's tools/lkgamepack and tools/lkqebindump.
set -euo pipefail
build=$1
out=$2
gamepack=${LKGAMEPACK:-$build/tools/lkgamepack}
bindump=${LKQEBINDUMP:-$build/tools/lkqebindump}
rm -rf "$out"
cp -r "$build/game" "$out"
rm -rf "$out/assets" "$out/packages"
packages=$(cd "$build/packed-sample" && ls packages/*.pkg)
# shellcheck disable=SC2086 # one argument per package file
"$gamepack" "$out/game.pack" "$build/packed-sample" $packages
# Each level as its bindump; the level folders with their XML go.
"$bindump" "$out/levels" >/dev/null
find "$out/levels" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
sed -i 's/live="true"/live="false"/g' "$out/game.xml"
