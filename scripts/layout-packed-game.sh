#!/usr/bin/env bash
# Lays out the sample as a packed game: the built game folder with its XML data replaced by the packages lkpack
# wrote, and the description switched to packed mode. Usage: layout-packed-game.sh <build folder> <output folder>
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
cp -r "$build/game" "$out"
rm -rf "$out/assets" "$out/packages"
mkdir "$out/packages"
cp "$build/packed-sample/packages/"*.pkg "$out/packages/"
sed -i 's/live="true"/live="false"/g' "$out/game.xml"
