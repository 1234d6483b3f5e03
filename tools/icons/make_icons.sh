#!/bin/sh
# Redraws the tray picture and the default window icon as PNG files beside this script.
# Usage: tools/icons/make_icons.sh   (from anywhere; needs g++ and the cairo development files)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -o "$out/make_icons" "$root/tools/icons/make_icons.cpp" $(pkg-config --cflags --libs cairo zlib)
"$out/make_icons" "$root"
