#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the engine and the game need.
# Idempotent: does nothing (and prints nothing) when everything is already there.
set -euo pipefail

PACKAGES=(
    # tool chain
    build-essential cmake ninja-build pkg-config git python3 ccache
    clang libclang-rt-14-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # libraries the engine calls
    zlib1g-dev libpng-dev libjpeg-dev libgif-dev libopenjp2-7-dev liblzo2-dev android-libetc1-dev
    # cjpeg: the sample picture script writes its JPEG background with it
    libjpeg-turbo-progs
    libogg-dev libvorbis-dev libvpx-dev libwebm-dev libfreetype-dev
    # the free font the sample's bitmap font is made from
    fonts-dejavu-core
    libpugixml-dev libjsoncpp-dev libboost-dev
    # other XML readers the reader's benchmark compares against
    librapidxml-dev libexpat1-dev
    # window, input, GPU and audio
    libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libopenal-dev libopenal1
    # helpers for a display-less machine
    xdg-utils
    # playing the game on a virtual display: the screen, clicks and keys, screenshots
    xvfb xdotool x11-apps
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
