#!/usr/bin/env bash
# The menus as a player sees them: the main menu with its picture and three
# captions, a button lit under the pointer, the instructions and back, the
# about page handed to the desktop's opener, the map selection and back, F to
# full screen and back on a menu, and Escape ending the program with status 0.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir menus)
cd "$work"

start_game "$game"
take_window "Brimolund"
move_to 20 20  # over no button

menu_shown() { main_menu_shown; }
# The same picture twice in a row: the screen has settled.
settled() { shot settle1; sleep 0.3; shot settle2; [ "$(differ settle1 settle2)" -lt 50 ]; }
same_as() { shot now; [ "$(differ now "$1")" -lt 1000 ]; }

# The main menu: three captions, the picture around them.
wait_for 60 "the main menu's captions" menu_shown
wait_for 20 "a settled main menu" settled
cp settle2.ppm menu.ppm
keep_shot menu main-menu
convert images/menuback.png -depth 8 menuback.ppm
# Above the buttons the window shows the picture itself.
[ "$(differ menu menuback 0 0 800 290)" -lt 2000 ] || fail "the main menu does not show images//menuback.png"

# Hovering lights "Play Game" and no other button.
move_to 400 425
lit() { shot now; [ "$(differ now menu $PLAY)" -ge 300 ]; }
wait_for 10 "\"Play Game\" lit under the pointer" lit
[ "$(differ now menu $INSTRUCTIONS)" -lt 50 ] || fail "\"Instructions\" changed while the pointer is on \"Play Game\""
[ "$(differ now menu $ABOUT)" -lt 50 ] || fail "\"About\" changed while the pointer is on \"Play Game\""
keep_shot now main-menu-hover
move_to 20 20
wait_for 10 "\"Play Game\" idle again" same_as menu

# Instructions: the text and "Back"; "Back" returns to the same main menu.
press_at 400 325
instructions_shown() {
  shot now
  [ "$(white_in now $TEXT)" -ge $(( $(white_in menu $TEXT) + 2000 )) ] && captions_at now $BACK
}
wait_for 20 "the instructions text" instructions_shown
# "Instructions:" heads the text at the top left.
[ "$(white_in now 10 10 230 45)" -ge 300 ] || fail "no heading at the top left of the instructions"
keep_shot now instructions
press_at 150 575
wait_for 20 "the main menu after \"Back\"" same_as menu

# About: the page is handed to the desktop's opener; the menu goes on.
press_at 650 575
opened() { [ -s opened.txt ]; }
wait_for 20 "the opener called" opened
grep -qx "$work/about.html" opened.txt || fail "the opener was given: $(cat opened.txt)"
move_to 20 20
wait_for 20 "the main menu after \"About\"" same_as menu

# Play Game: the map selection with its four buttons; "Back" returns.
press_at 400 425
wait_for 20 "the map selection" map_select_shown
[ "$(differ now menu $CANYON)" -ge 150 ] || fail "the map selection looks like the main menu"
keep_shot now map-select
press_at 150 575
wait_for 20 "the main menu after the map selection's \"Back\"" same_as menu

# F: full screen in a window titled "Quarrendel"; F again: back to a window.
xdo key f
take_quarrendel full
wait_for 20 "the main menu in full screen" menu_shown
xdo key f
take_quarrendel window
move_to 20 20
wait_for 20 "the main menu in a window again" same_as menu

xdo key Escape
expect_exit 0
cd / && rm -rf "$work"
echo "menus: ok"
