#!/usr/bin/env bash
# Every event the game finds pending is handled in that frame, in order, even
# those queued behind a close request, which closes the window, or an F,
# which switches it to full screen. The events are sent to the running game
# in one flush while it is busy (stopped), so that it finds them pending
# together: F, F on the main menu returns to a window; a close request then F
# re-opens the game full screen instead of ending it; in a match, F then P
# goes full screen and pauses.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir events)
cd "$work"

BANNER="300 300 260 45"  # "Game Paused" at (300, 300)
SCREEN_W=$(xdpyinfo | awk '/dimensions:/ { split($2, size, "x"); print size[1] }')

start_game "$game"
take_window "Brimolund"
move_to 20 20
wait_for 60 "the main menu" main_menu_shown

# F, F: full screen and back, ending in a window.
send_while_busy "$WID" f f
take_quarrendel window
move_to 20 20
wait_for 30 "the main menu after F, F" main_menu_shown

# A close request then F: closed, then opened again full screen.
closed=$WID
send_while_busy "$WID" close f
take_quarrendel full
kill -0 "$GAME_PID" 2>/dev/null || fail "a close request then F ended the game"
[ "$WID" != "$closed" ] || fail "a close request then F left the window open"
[ "$WIN_W" -eq "$SCREEN_W" ] || fail "after a close request then F the window is ${WIN_W}x${WIN_H}, not full screen"
move_to 20 20
wait_for 30 "the main menu in full screen" main_menu_shown
xdo key Escape
expect_exit 0

# In a match: F then P, full screen and paused.
start_game "$game"
take_window "Brimolund"
start_match canyon
shot running
[ "$(white_in running $BANNER)" -lt 100 ] || fail "a banner over the running match"
send_while_busy "$WID" f p
take_quarrendel full
[ "$WIN_W" -eq "$SCREEN_W" ] || fail "after F then P the window is ${WIN_W}x${WIN_H}, not full screen"
paused() { shot now; [ "$(white_in now $(rect $BANNER))" -ge 300 ]; }
wait_for 20 "\"Game Paused\" after F then P" paused
keep_shot now events-paused-fullscreen
xdo key Escape
expect_exit 0
cd / && rm -rf "$work"
echo "events: ok"
