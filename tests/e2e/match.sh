#!/usr/bin/env bash
# A match on each map, as a player sees it: "Play Game", the map, then the
# terrain in that map's colours, the figures and the four status lines. On
# Canyon also: F1 saves the world as "level.txt", P pauses with "Game Paused"
# and P resumes, F goes full screen in a window titled "Quarrendel" while the
# match goes on and F again returns to a window; Escape ends the program with
# status 0 from a match.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir match)
cd "$work"

TERRAIN="0 200 800 400"   # below the status lines
BANNER="300 300 260 45"   # "Game Paused" at (300, 300)

# The share (in percent) of the terrain's pixels in a colour class.
share() { colours now $TERRAIN; echo $(( ${!1} * 100 / total )); }

# Each map's colours, lit and shaded, around the player at the start: Canyon
# brown rock with grey and green, no water; Ice white and grey with blue,
# nothing green or brown; Island mostly grass with sand, no grey rock.
check_colours() {
  shot now
  local brown green blue grey white
  brown=$(share brown); green=$(share green); blue=$(share blue); grey=$(share grey); white=$(share white)
  echo "$1: brown $brown% green $green% blue $blue% grey $grey% white $white%"
  case $1 in
    canyon) [ "$brown" -ge 10 ] && [ "$grey" -ge 5 ] && [ "$green" -ge 1 ] && [ "$blue" -le 1 ] ;;
    ice) [ $((grey + white)) -ge 30 ] && [ "$blue" -ge 1 ] && [ "$green" -le 1 ] && [ "$brown" -le 1 ] ;;
    island) [ "$green" -ge 40 ] && [ "$brown" -ge 1 ] && [ "$grey" -le 10 ] ;;
  esac || fail "the $1 match is not in its map's colours"
}

# The player's figure stands in the middle of the window; the bots walk in
# from 40 units away until all four figures are in view.
figures() { shot now; helper figures now.ppm 0 0 "$WIN_W" "$WIN_H" 40; }
all_figures() { [ "$(figures)" -ge 4 ]; }

for map in canyon ice island; do
  start_game "$game"
  take_window "Brimolund"
  start_match "$map"
  keep_shot now "match-$map"
  check_colours "$map"
  [ "$(figures)" -ge 1 ] || fail "no figure in the $map match"

  if [ "$map" = canyon ]; then
    # F1, early, before any crater: the world as loaded, 140,000 single
    # digits with their separators.
    xdo keydown F1
    saved() { [ -f level.txt ] && [ "$(stat -c %s level.txt)" -eq 280000 ]; }
    wait_for 30 "level.txt of 280,000 bytes" saved
    xdo keyup F1
    sleep 0.5
    [ "$(stat -c %s level.txt)" -eq 280000 ] || fail "level.txt is $(stat -c %s level.txt) bytes"
    # It reads back as the level: the same cells, save those a crater may
    # already have emptied.
    tr -s '[:space:]' '\n' <level.txt | sed '/^$/d' >saved.cells
    tr -s '[:space:]' '\n' <levels/canyon.txt | sed '/^$/d' >loaded.cells
    [ "$(wc -l <saved.cells)" -eq 140000 ] || fail "level.txt holds $(wc -l <saved.cells) numbers"
    paste saved.cells loaded.cells | awk '$1 != $2 && $1 != 0 { bad++ } END { exit bad > 0 }' ||
      fail "level.txt does not hold the Canyon level"
  fi

  wait_for 60 "four figures in the $map match" all_figures
  keep_shot now "figures-$map"

  if [ "$map" = canyon ]; then
    # P: "Game Paused" over a still picture.
    xdo key p
    paused() { shot now; [ "$(differ now still 0 200 800 400)" -lt 200 ] 2>/dev/null && [ "$(white_in now $BANNER)" -ge 300 ]; }
    banner_still() { cp now.ppm still.ppm 2>/dev/null || true; sleep 0.5; paused; }
    shot still
    wait_for 20 "\"Game Paused\" over a still match" banner_still
    keep_shot now paused
    cp now.ppm paused.ppm
    xdo keydown w; sleep 0.5; xdo keyup w
    shot now
    [ "$(differ now paused)" -lt 200 ] || fail "the paused match moved"
    # P again: the banner's strokes are gone (the white bullets fly on) and
    # the player walks again (the view follows it).
    xdo key p
    resumed() { shot now; [ "$(helper kept paused.ppm now.ppm $BANNER)" -lt $(( $(white_in paused $BANNER) / 3 )) ]; }
    wait_for 20 "the banner gone after P" resumed
    cp now.ppm resumed.ppm
    walked() { shot now; [ "$(differ now resumed 0 200 800 400)" -ge 5000 ]; }
    for key in w s a d; do  # one way or another, unless walled in
      xdo keydown "$key"; sleep 0.8; xdo keyup "$key"
      wait_until 3 walked && break
    done
    wait_for 10 "the match running again" walked

    # F: full screen, titled "Quarrendel", the match goes on; F: a window.
    xdo key f
    take_quarrendel full
    wait_for 30 "the match in full screen" status_lines_shown
    xdo key f
    take_quarrendel window
    move_to 400 300
    wait_for 30 "the match in a window again" status_lines_shown
  fi

  xdo key Escape
  expect_exit 0
done
cd / && rm -rf "$work"
echo "match: ok"
