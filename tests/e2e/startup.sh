#!/usr/bin/env bash
# The real binary, started as a player would: the window "Brimolund" opens at
# 800 x 600, Escape ends the program with status 0; without a display the
# program says so in one line and exits with status 1.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir startup)
cd "$work"

# No display: one clear line, status 1.
set +e
DISPLAY= "$game" >out.txt 2>err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "without a display: status $status, expected 1"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "without a display: expected one line, got: $(cat err.txt)"
grep -qi display err.txt || fail "the line does not mention the display: $(cat err.txt)"

start_game "$game"
wid=$(wait_window "Brimolund")
geometry=$(xdo getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x600" ] || fail "window geometry $geometry"
focus_window "$wid"
xdo key Escape
expect_exit 0
cd / && rm -rf "$work"
echo "startup: ok"
