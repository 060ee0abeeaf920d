#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail

packages=(cmake ninja-build make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libxext-dev libx11-xcb-dev libxcb-shm0-dev libpng-dev xvfb xauth
          clang libclang-rt-14-dev lld valgrind
          python3 python3-pil python3-numpy fonts-dejavu-core dpkg-dev file lintian
          dosbox xdotool imagemagick mtools dosfstools emscripten chromium clang-format
          libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg)
# The web page's tests run in node; a machine may have its own node (and npm) from elsewhere,
# which Debian's packages would conflict with, so these come only when the command is missing.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
        || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
