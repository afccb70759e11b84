#!/usr/bin/env bash
# Builds the Debian package as ./package does, in a build tree of its own,
# once for the other package tests, which read its path from package.path.
set -euo pipefail
source "$(dirname "$0")/../support/script-group.bash"
SOURCE_DIR=$1
dir=$2
mkdir -p "$dir"
rm -f "$dir/package.path"
"$SOURCE_DIR/package" "$dir" | tee "$dir/package.log"
deb=$(tail -n 1 "$dir/package.log")
version=$(sed -n 's/^project(Brimolund VERSION \([0-9.]*\) .*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
[ "$deb" = "$dir/brimolund_${version}_$(dpkg --print-architecture).deb" ] ||
  { echo "FAIL: the last line is '$deb', not the package brimolund_${version}" >&2; exit 1; }
[ -f "$deb" ] || { echo "FAIL: no file $deb" >&2; exit 1; }
echo "$deb" >"$dir/package.path"
echo "build: ok ($(stat -c %s "$deb") bytes)"
