#!/usr/bin/env bash
# Starts the built game under a virtual X display, waits, and saves what a player would see as a PNG.
# Usage: scripts/screenshot.sh [out.png] [seconds]   (after `make build`)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-screenshot.png}
wait_s=${2:-4}
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xwd >/dev/null || need+=(x11-apps)
convert -version 2>/dev/null | grep -q ImageMagick || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x900x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null || true' EXIT
sleep 1
out_abs=$(realpath -m "$out")
(cd build/game && DISPLAY=$display exec ./lkgame) &
game=$!
sleep "$wait_s"
DISPLAY=$display xwd -root -silent | convert xwd:- "$out_abs"
echo "screenshot: $out_abs"
