#!/usr/bin/env bash
# Walking by the keys' places, whatever the keyboard layout, on a display of
# the script's own (its layout is changed with setxkbmap):
#  - French (AZERTY): the key at W's place (Z) walks the player up the
#    screen, the one at A's place (Q) left; the key the layout calls W (at
#    Z's place on a US board) does not walk.
#  - US, switched to while the game runs: W walks up again; back to French
#    while it runs, Z does again.
#  - P keeps its name: it pauses under French too.
#  - The match's recording replays as played.
# Which way the player walked is read from the view, which follows the
# player: walking up, the world moves down the picture. The match is on a
# plain where the bots cannot come near (plain_canyon).
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir keyboard)
cd "$work"

# Below the player's figure and the pause banner, right of the status
# lines: terrain only.
VIEW="150 360 500 140"
REACH=90  # pixels the view may move between two screenshots, either way

# From a paused match: resumes it, holds KEY (an X key name, typed by the
# keyboard's layout) for a moment and pauses again; prints how the view
# moved, DX DY in window pixels. The match runs only while the key is held,
# so that what the view shows moved only by the walk.
walk() {
  shot before
  xdo key p; xdo keydown "$1"; sleep 0.25; xdo keyup "$1"; xdo key p
  sleep 0.5
  shot after
  helper shift before.ppm after.ppm $VIEW $REACH
}

# The view moved by at least 8 pixels one way and less than half as much
# across: up (the world moves down the picture), left (it moves right); or
# not at all.
expect_walk() {
  local key=$1 way=$2 dx dy
  read -r dx dy <<<"$(walk "$key")"
  echo "$3: \"$key\" moved the view by ($dx, $dy)"
  case $way in
    up) [ "$dy" -ge 8 ] && [ $((2 * ${dx#-})) -lt "$dy" ] ;;
    left) [ "$dx" -ge 8 ] && [ $((2 * ${dy#-})) -lt "$dx" ] ;;
    none) [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] ;;
  esac || fail "$3: \"$key\" moved the view by ($dx, $dy), not $way"
}

start_desktop 1024x768
setxkbmap fr || fail "setxkbmap cannot set a French layout"
plain_canyon
start_game "$game"
take_window "Brimolund"
start_match canyon
# P keeps its name under a French layout: "Game Paused".
xdo key p
paused() { shot now; [ "$(white_in now $(rect 300 300 220 45))" -ge 300 ]; }
wait_for 10 "\"Game Paused\" after P under a French layout" paused

expect_walk z up "French"
expect_walk q left "French"
expect_walk w none "French"

# The layout changed while the game runs.
setxkbmap us
sleep 0.5
expect_walk w up "US, switched to"
expect_walk z none "US, switched to"
setxkbmap fr
sleep 0.5
expect_walk z up "French, switched back to"
keep_shot after keyboard-french

quit_and_check_recording "$game"
cd / && rm -rf "$work"
echo "keyboard: ok"
