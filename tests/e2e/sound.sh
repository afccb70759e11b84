#!/usr/bin/env bash
# A left click in a match is heard: the game's sound, captured by OpenAL
# Soft's wave writer, is silent while the match stands paused and not silent
# once the player fires.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"
require_match "$game"
[ -f "$SOURCE_DIR/data/sounds/shoot.wav" ] || { echo "skipped: no data/sounds/shoot.wav yet"; exit "$SKIP_STATUS"; }

work=$(e2e_workdir sound)
cd "$work"
capture_audio

start_game "$game"
take_window "Brimolund"
start_match canyon

# Paused, so that nothing in the match makes a sound; then wait until the
# last half second of the capture (44,100 frames of 4 bytes a second) is
# silent: the menu's select sound has ended.
xdo key p
captured() { stat -c %s out.wav 2>/dev/null || echo 0; }
quiet() {
  local size; size=$(captured)
  [ "$size" -gt 200000 ] && [ "$(helper peak out.wav $((size - 88200)) "$size")" -lt 50 ]
}
wait_for 20 "silence while paused" quiet
before=$(captured)

# Resume and hold the left button to the right of the player: the first shot
# comes after 0.3 s of play.
xdo key p
move_to 470 300
xdo mousedown 1; sleep 1.2; xdo mouseup 1
heard() { [ "$(helper peak out.wav "$before" "$(captured)")" -ge 500 ]; }
wait_for 10 "the shot heard" heard

xdo key Escape
expect_exit 0
cd / && rm -rf "$work"
echo "sound: ok"
