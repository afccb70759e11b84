#!/usr/bin/env bash
# The window's close box ends the program with status 0, from the main menu,
# from the instructions and from a match (every screen unwinds).
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir close)
cd "$work"

# The close box sends WM_DELETE_WINDOW; xdotool's windowclose would destroy
# the window under the game instead.
start_game "$game"
take_window "Brimolund"
move_to 20 20
wait_for 60 "the main menu" main_menu_shown
helper send "$WID" close
expect_exit 0

start_game "$game"
take_window "Brimolund"
move_to 20 20
wait_for 60 "the main menu" main_menu_shown
press_at 400 325
instructions_shown() { shot now && captions_at now $BACK && [ "$(white_in now 10 10 230 45)" -ge 300 ]; }
wait_for 30 "the instructions" instructions_shown
helper send "$WID" close
expect_exit 0

start_game "$game"
take_window "Brimolund"
start_match canyon
helper send "$WID" close
expect_exit 0
cd / && rm -rf "$work"
echo "close: ok"
