#!/usr/bin/env bash
# Installs the Debian packages the project needs, when they are missing.
set -euo pipefail

packages=(cmake ninja-build g++ clang-14 llvm-14 libclang-rt-14-dev googletest libgtest-dev
          libbenchmark-dev nlohmann-json3-dev)
# The DOS prompt's line editing and history.
packages+=(libedit-dev)
# The renderer: PNG files, FreeType and the X11 bitmap fonts it draws text with.
packages+=(pkg-config libpng-dev libfreetype-dev xfonts-75dpi xfonts-base xfonts-terminus)
# The live desktop: its HTTP server, and the browser its page is tested in.
packages+=(libcpp-httplib-dev chromium)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "These packages are missing and I cannot install them without root: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
