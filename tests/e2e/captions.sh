#!/usr/bin/env bash
# Every caption of the main menu and the map selection stands centred on its
# button as a player sees it: the white lettering's box centred on
# (X + 149, Y + 19) within a pixel, in screenshots of the running game.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir captions)
cd "$work"

start_game "$game"
take_window "Brimolund"
move_to 20 20  # over no button
wait_for 60 "the main menu" main_menu_shown
sleep 0.5
shot menu
for at in "251 300" "251 400" "501 553"; do
  caption_centred menu $at || fail "a main menu caption is off its button's centre"
done

press_at 400 425
wait_for 20 "the map selection" map_select_shown
move_to 700 20
sleep 0.5
shot maps
for at in "0 553" "251 100" "251 200" "251 300"; do
  caption_centred maps $at || fail "a map selection caption is off its button's centre"
done

xdo key Escape
expect_exit 0
cd / && rm -rf "$work"
echo "captions: ok"
