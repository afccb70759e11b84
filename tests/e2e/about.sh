#!/usr/bin/env bash
# "About" as a player meets it, with a stand-in for the desktop's opener that
# records its arguments: held for a second, it opens the page once, with the
# page's absolute path; a second press opens it again; and while a slow
# opener runs (one that takes 30 s, as one waiting for the browser does) the
# menu goes on drawing and Escape ends the program at once, with status 0.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir about)
cd "$work"

start_game "$game"
take_window "Brimolund"
move_to 20 20
wait_for 60 "the main menu's captions" main_menu_shown
shot menu

openings() { [ -f opened.txt ] && wc -l <opened.txt || echo 0; }
opened_times() { [ "$(openings)" -ge "$1" ]; }

# Held for a second: one opening.
move_to 650 575
xdo mousedown 1; sleep 1; xdo mouseup 1
wait_for 10 "the opener called" opened_times 1
sleep 1
[ "$(openings)" -eq 1 ] || fail "one press held for a second opened the page $(openings) times"
[ "$(cat opened.txt)" = "$work/about.html" ] || fail "the opener was given: $(cat opened.txt)"

# A second press: a second opening.
press_at 650 575 0.3
wait_for 10 "the opener called again" opened_times 2
sleep 1
[ "$(openings)" -eq 2 ] || fail "two presses opened the page $(openings) times"

# A slow opener: the menu draws on while it runs.
slow_opener 30
press_at 650 575 0.3
wait_for 10 "the slow opener called" opened_times 3
move_to 400 425
lit() { shot now; [ "$(differ now menu $PLAY)" -ge 300 ]; }
wait_for 5 "\"Play Game\" lit while the opener runs" lit
move_to 20 20
kill -0 "$(cat opener.pid)" 2>/dev/null || fail "the slow opener has already ended"
xdo key Escape
for _ in $(seq 1 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null && fail "Escape did not end the game while the opener runs (it waits for it?)"
expect_exit 0
kill "$(cat opener.pid)" 2>/dev/null || true
cd / && rm -rf "$work"
echo "about: ok"
