#!/usr/bin/env bash
# A paused match scrolls the view by the pointer only while the player is at
# the window, on a desktop of its own (Xvfb, openbox), the game in a window:
#  - the pointer near the right edge scrolls the paused view;
#  - moved out of the window past that edge, it scrolls nothing for 5 s;
#  - back near the edge, the view scrolls again;
#  - another window taking the keyboard with the pointer still near the
#    edge: for 5 s the view does not move;
#  - that window gone, the game has the keyboard again and the view scrolls.
# The match is on a plain where the bots cannot come near (plain_canyon), so
# that only the view moves what is shown.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir away)
cd "$work"

VIEW="0 360 800 240"  # below the pause banner: terrain only

# True when the view moves within 3 s (a paused match stands still but for
# the scrolling).
scrolls() {
  shot first
  moved() { shot now; [ "$(differ first now $VIEW)" -ge 2000 ]; }
  wait_until 3 moved
}

# Fails unless the view stays as it is for 5 s.
stands() {
  shot first
  sleep 5
  shot now
  local changed
  changed=$(differ first now $VIEW)
  [ "$changed" -le 50 ] || fail "$1: $changed pixels of the view changed in 5 s"
  echo "$1: the view stood still for 5 s"
}

start_desktop 1280x1024 openbox
plain_canyon
start_game "$game"
take_window "Brimolund"
start_match canyon
xdo key p
paused() { shot now; [ "$(white_in now $(rect 300 300 220 45))" -ge 300 ]; }
wait_for 10 "\"Game Paused\"" paused

# Near the right edge, inside: the paused view scrolls.
move_to 780 300
scrolls || fail "the pointer near the right edge does not scroll the paused view"

# Out of the window past that edge: it stands.
xdo mousemove 1000 300
sleep 0.5
stands "the pointer out of the window"
keep_shot now away-pointer-out

# Back near the edge: it scrolls again.
move_to 780 300
scrolls || fail "the pointer back near the right edge does not scroll the view"

# Another window takes the keyboard; the pointer stays near the edge.
xmessage -geometry +900+100 "another window" 2>/dev/null &
other=$!
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" != "$WID" ]; }
wait_for 10 "another window with the keyboard" has_keyboard
sleep 0.5
stands "another window with the keyboard"

# That window gone: the game has the keyboard, and the view scrolls.
kill "$other"; wait "$other" 2>/dev/null || true
focus_window "$WID"
scrolls || fail "the game's window has the keyboard again, and the view does not scroll"

quit_and_check_recording "$game"
cd / && rm -rf "$work"
echo "away: ok"
