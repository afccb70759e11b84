#!/usr/bin/env bash
# The game started where its data files are missing. With only the font the
# menus work with their captions on black; with nothing at all the window
# still opens, the menus still answer the mouse, a match can be started, and
# Escape ends the program with status 0.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir nodata empty)
cd "$work"

# Only the font: captions on a black window, every screen reachable.
cp "$SOURCE_DIR/data/FreeSansBold.ttf" .
start_game "$game"
take_window "Brimolund"
move_to 20 20
wait_for 60 "the main menu's captions" main_menu_shown
colours now 0 0 800 600
[ $((black * 10)) -ge $((total * 9)) ] || fail "without pictures the menu is not black around its captions ($black of $total black)"
press_at 400 325
text_shown() { shot now && [ "$(white_in now $TEXT)" -ge 2000 ] && captions_at now $BACK; }
wait_for 30 "the instructions" text_shown
press_at 150 575
wait_for 30 "the main menu again" main_menu_shown
[ "$(white_in now $TEXT)" -lt 2000 ] || fail "the instructions text stayed on the main menu"
press_at 400 425
wait_for 30 "the map selection" map_select_shown
xdo key Escape
expect_exit 0

# Nothing at all: no font, no pictures, no sounds, no levels.
rm -f FreeSansBold.ttf
start_game "$game"
take_window "Brimolund"
move_to 20 20
dark() { shot now; colours now 0 0 800 600; [ $((black * 100)) -ge $((total * 99)) ]; }
wait_for 30 "a black main menu" dark
# Blind, as there is nothing to see: "Play Game", then "Canyon".
press_at 400 425 0.3
sleep 1
press_at 400 123 0.1
move_to 400 300
world_shown() { shot now; colours now 0 0 800 600; [ $((black * 2)) -lt "$total" ]; }
wait_for 60 "a match on the level that is not there" world_shown
# The match runs: F1 saves its world.
xdo keydown F1
saved() { [ -s level.txt ]; }
wait_for 30 "level.txt from F1" saved
xdo keyup F1
xdo key Escape
expect_exit 0
cd / && rm -rf "$work"
echo "nodata: ok"
