#!/usr/bin/env bash
# Lays out the sample as a player gets it: the built game folder without its XML data, the packages lkpack wrote
# (the main package and the videos' package) in one game.pack, and the description switched to packed mode.
# Usage: layout-packed-game.sh <build folder> <output folder>; LKGAMEPACK names the pack writer when it is not
# the build's tools/lkgamepack.
set -euo pipefail
build=$1
out=$2
gamepack=${LKGAMEPACK:-$build/tools/lkgamepack}
rm -rf "$out"
cp -r "$build/game" "$out"
rm -rf "$out/assets" "$out/packages"
packages=$(cd "$build/packed-sample" && ls packages/*.pkg)
# shellcheck disable=SC2086 # one argument per package file
"$gamepack" "$out/game.pack" "$build/packed-sample" $packages
sed -i 's/live="true"/live="false"/g' "$out/game.xml"
