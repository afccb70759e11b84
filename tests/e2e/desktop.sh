#!/usr/bin/env bash
# The game on a desktop of its own: a 1280 x 1024 screen (which has no 800 x
# 600 mode) under a real window manager (openbox), as a player's is.
#  - --version and --help answer without a display.
#  - The window's class is the desktop entry's StartupWMClass, and it has the
#    game's icon; both stay in full screen.
#  - Maximised, a press on the drawn "Play Game" opens the map selection;
#    resized to 1000 x 500, a press on the drawn "Instructions" opens them.
#  - F held for 1.5 s switches to full screen once (the window manager's
#    full-screen state comes and stays): key repeat is off.
#  - In full screen the menu covers the screen at its own shape (black bars
#    above and below), and a press on the drawn "Play Game" works.
#  - In a full-screen match, a shot towards a pointer right of the player
#    flies right; another window taking the focus pauses the match, which
#    stays paused ("Game Paused" where the picture has it) when it is gone.
#  - SIGTERM ends the game as the close box does: status 0.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

# ---------------------------------------------------------------------------
# A press of the left button over picture point (x, y).
press_picture() { move_to "$(px "$1")" "$(py "$2")"; xdo mousedown 1; sleep 0.15; xdo mouseup 1; }
menu_on_picture() { read_geometry && main_menu_shown; }
maps_on_picture() { read_geometry && map_select_shown; }

class_of() { xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p'; }
has_icon() { xprop -id "$1" _NET_WM_ICON >icon.txt && grep -q "Icon (64 x 64)" icon.txt; }
entry_class() { sed -n 's/^StartupWMClass=//p' "$(dirname "$game")/dist/org.brimolund.Brimolund.desktop"; }

# ---------------------------------------------------------------------------
work=$(e2e_workdir desktop)
cd "$work"

# The command line needs no display.
[ "$(env -u DISPLAY "$game" --version)" = "brimolund $(sed -n 's/^project(Brimolund VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")" ] ||
  fail "--version printed: $(env -u DISPLAY "$game" --version 2>&1)"
env -u DISPLAY "$game" --help >help.txt || fail "--help failed"
grep -q "BRIMOLUND_DATA_DIR" help.txt && grep -q "level.txt" help.txt || fail "--help printed: $(cat help.txt)"

start_desktop 1280x1024 openbox
plain_canyon  # the full-screen match's shot is looked for with no bots about
start_game "$game"
take_window "Brimolund"

# The window's class names the desktop entry, and it has the game's icon.
[ -n "$(entry_class)" ] || fail "the desktop entry has no StartupWMClass"
[ "$(class_of "$WID")" = "\"brimolund\", \"$(entry_class)\"" ] || fail "the window's class is $(class_of "$WID")"
has_icon "$WID" || fail "the window has no 64 x 64 icon"

# Maximised: the drawn "Play Game" opens the map selection.
xdo mousemove 5 5
wait_for 60 "the main menu" menu_on_picture
wmctrl -i -r "$WID" -b add,maximized_vert,maximized_horz
maximised() { read_geometry && [ "$WIN_W" -ge 1200 ] && [ "$WIN_H" -ge 900 ]; }
wait_for 20 "a maximised window" maximised
wait_for 20 "the main menu over the maximised window" menu_on_picture
keep_shot now desktop-maximised
press_picture 400 423
wait_for 20 "the map selection after \"Play Game\" in a maximised window" maps_on_picture
press_picture 150 575
wait_for 20 "the main menu after \"Back\"" menu_on_picture

# Resized to 1000 x 500: the drawn "Instructions" opens them.
wmctrl -i -r "$WID" -b remove,maximized_vert,maximized_horz
xdo windowsize "$WID" 1000 500
resized() { read_geometry && [ "$WIN_W" -eq 1000 ] && [ "$WIN_H" -eq 500 ]; }
wait_for 20 "a window of 1000 x 500" resized
wait_for 20 "the main menu over 1000 x 500" menu_on_picture
press_picture 400 323
instructions_on_picture() {
  read_geometry && shot now && captions_at now $BACK &&
    [ "$(white_in now $(rect 10 10 700 280))" -ge 2000 ]
}
wait_for 20 "the instructions after \"Instructions\" in a 1000 x 500 window" instructions_on_picture
press_picture 150 575
wait_for 20 "the main menu after \"Back\"" menu_on_picture

# F held for 1.5 s: one switch to full screen. Every change of the window's
# state is written down as it comes: the full-screen state must come once
# and stay.
focus_window "$WID"
xprop -spy -id "$WID" _NET_WM_STATE >states.txt 2>&1 &
spy=$!
sleep 0.5
xdo keydown f; sleep 1.5; xdo keyup f
take_quarrendel full
sleep 1
kill "$spy"; wait "$spy" 2>/dev/null || true
[ "$WIN_W" -eq 1280 ] && [ "$WIN_H" -eq 1024 ] || fail "after F held the window is ${WIN_W}x${WIN_H}, not the screen"
states=$(sed -n '/FULLSCREEN/,$p' states.txt)
[ -n "$states" ] && ! grep -qv FULLSCREEN <<<"$states" ||
  fail "F held for 1.5 s: the window's states went $(tr '\n' '|' <states.txt)"
[ "$(class_of "$WID")" = "\"brimolund\", \"$(entry_class)\"" ] || fail "the full-screen window's class is $(class_of "$WID")"
has_icon "$WID" || fail "the full-screen window has no icon"

# Full screen: the menu at its own shape, black bars above and below.
wait_for 20 "the main menu in full screen" menu_on_picture
keep_shot now desktop-fullscreen
area
colours now 0 0 "$WIN_W" "$AY"
[ "$black" -eq "$total" ] || fail "the bar above the picture is not black ($black of $total)"
colours now 0 $((AY + AH)) "$WIN_W" $((WIN_H - AY - AH))
[ "$black" -eq "$total" ] || fail "the bar below the picture is not black ($black of $total)"
colours now $((WIN_W * 3 / 4)) $((AY + 50)) $((WIN_W / 4)) $((AH - 100))
[ $((black * 2)) -lt "$total" ] || fail "the right of the screen is black: the menu does not cover it"
press_picture 400 423
wait_for 20 "the map selection in full screen" maps_on_picture

# A full-screen match on the plain; the pointer in the middle does not scroll.
press_picture 400 123
match_on_picture() { read_geometry && shot now && status_lines_in now; }
wait_for 60 "the match in full screen" match_on_picture
move_to "$(px 400)" "$(py 300)"
sleep 1

# A shot towards a pointer right of the player: white light appears right of
# the player and not left of it.
band_right() { rect 430 260 300 70; }
band_left() { rect 70 260 300 70; }
# Screenshots are taken until the shot's light shows (a loaded machine may
# take a while to draw it); one with it right of the player and not left of
# it passes.
shot before
move_to "$(px 700)" "$(py 300)"
xdo mousedown 1; sleep 0.1; xdo mouseup 1
move_to "$(px 400)" "$(py 300)"
right=0; left=0
shot_flew_right() {
  shot after
  right=$(($(white_in after $(band_right)) - $(white_in before $(band_right))))
  left=$(($(white_in after $(band_left)) - $(white_in before $(band_left))))
  [ "$right" -ge 20 ] && [ $((left * 4)) -le "$right" ]
}
wait_until 10 shot_flew_right ||
  fail "after a shot to the right: $right new white pixels right of the player, $left left of it"
keep_shot after desktop-shot

# Another window takes the focus: the match pauses, and stays paused.
banner() { read_geometry && shot now && [ "$(white_in now $(rect 300 300 220 45))" -ge 300 ]; }
banner && fail "\"Game Paused\" before anything paused the match"
xmessage -geometry +0+0 "another window" 2>/dev/null &
other=$!
wait_for 20 "\"Game Paused\" after another window took the focus" banner
keep_shot now desktop-focus
kill "$other"; wait "$other" 2>/dev/null || true
sleep 1
banner || fail "the match resumed when the other window went away"

# SIGTERM: the game ends as by its close box.
kill -TERM "$GAME_PID"
expect_exit 0
cd / && rm -rf "$work"
echo "desktop: ok"
