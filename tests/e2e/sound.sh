#!/usr/bin/env bash
# A left click in a match is heard: the game's sound, captured by OpenAL
# Soft's wave writer, is silent while the match stands paused, stays silent
# for half a second of play without a click, and is not once the player fires.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir sound)
cd "$work"
capture_audio

start_game "$game"
take_window "Brimolund"
to_map_button canyon

# Into the match and paused at once, within its first second: nothing in the
# match makes a sound while it stands paused. (P on the map selection does
# nothing; one that comes while the match sets up is its first event.)
BANNER="300 300 260 45"
# (Paused before its first update, the match still shows its first view, from
# the world's corner.)
paused() { shot now && status_lines_in now && [ "$(white_in now $BANNER)" -ge 300 ]; }
for attempt in 1 2 3 4 5 6; do
  short_press
  sleep 0.3
  xdo key p
  wait_until 8 paused && break
  map_select_shown || fail "neither the map selection nor a paused match"
done
wait_for 20 "the match paused" paused
move_to 400 300

# Wait until the last half second of the capture (44,100 frames of 4 bytes a
# second) is silent: the menu's select sound has ended.
captured() { stat -c %s out.wav 2>/dev/null || echo 0; }
quiet() {
  local size; size=$(captured)
  [ "$size" -gt 200000 ] && [ "$(helper peak out.wav $((size - 88200)) "$size")" -lt 50 ]
}
wait_for 20 "silence while paused" quiet
before=$(captured)

# Running again, without a click: still silent for half a second (no shot
# from the menu's click is in flight, no bot is near enough to fire).
xdo key p
move_to 470 300
half=$((before + 88200))
captured_to() { [ "$(captured)" -ge "$1" ]; }
wait_for 20 "half a second of sound captured" captured_to "$half"
peak=$(helper peak out.wav "$before" "$half")
[ "$peak" -lt 50 ] || fail "the match made a sound before the click (peak $peak)"

# The left button held to the right of the player: the first shot comes
# after 0.3 s of play, in the next frame. The bots start 40 units away and
# fire only from within 20, more than 3 s of play after the start, so a sound
# within a second and a half of the click is the player's.
click=$(captured)
xdo mousedown 1
after=$((click + 264600))
wait_for 20 "a second and a half of sound captured" captured_to "$after"
xdo mouseup 1
peak=$(helper peak out.wav "$click" "$after")
[ "$peak" -ge 500 ] || fail "the shot was not heard (peak $peak after the click)"

xdo key Escape
expect_exit 0
cd / && rm -rf "$work"
echo "sound: ok"
