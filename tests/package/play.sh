#!/usr/bin/env bash
# The packaged game, unpacked with dpkg-deb -x into a root of its own and
# started from a directory elsewhere that holds garbage files bearing the
# names of its data files, as a player's home may: it reads only its data
# beside itself, so the main menu shows its picture and captions, About opens the installed page, Play Game and Canyon start a
# match on the Canyon terrain, F1 saves a level.txt of 280,000 bytes into the
# directory it was started from and nothing else, nothing is said about where
# the data came from, and Escape ends it with
# status 0. Started from a directory it cannot write, F1 leaves that
# directory as it was, says so in one line on the error stream, and the game
# plays on.
set -euo pipefail
SOURCE_DIR=$1
dir=$2
source "$SOURCE_DIR/tests/e2e/lib.bash"
deb=$(cat "$dir/package.path")

work=$(e2e_workdir package empty)
cd "$work"
dpkg-deb -x "$deb" root
game=$work/root/usr/games/brimolund
data=$work/root/usr/share/games/brimolund
convert "$data/images/menuback.png" menuback.ppm

# The main menu: its picture as drawn above the buttons, and its captions.
menu_shown() { main_menu_shown && [ "$(differ now menuback 0 0 800 290)" -lt 500 ]; }
canyon_terrain() {
  colours now 0 200 800 400
  [ $((brown * 100)) -ge $((total * 10)) ] || fail "no Canyon terrain below the status lines (brown $brown of $total)"
}

# From a directory of its own holding garbage under the data files' names.
mkdir -p home/images home/levels home/sounds
for file in images/menuback.png images/buttons.png images/buttonu.png FreeSansBold.ttf sounds/shoot.wav \
  bloom.sfx about.html; do
  echo "not what the game ships" >"home/$file"
done
head -c 140000 /dev/zero | tr '\0' 0 | sed 's/./& /g' >home/levels/canyon.txt  # an empty Canyon
strays=$(cd home && find . -type f | sort)
start_game_in "$work/home" "$game"
take_window "Brimolund"
move_to 20 20
wait_for 60 "the main menu with its picture" menu_shown
keep_shot now package-menu
# About hands the installed page to the desktop's opener.
press_at 650 572
opened() { [ -s opened.txt ]; }
wait_for 10 "the opener started by About" opened
page=$(head -n 1 opened.txt)
[ "$(realpath -e "$page" 2>/dev/null)" = "$(realpath "$data/about.html")" ] ||
  fail "About opened '$page', not the installed page"
start_match canyon
keep_shot now package-match
canyon_terrain
xdo keydown F1
saved() { [ -f home/level.txt ] && [ "$(stat -c %s home/level.txt)" -eq 280000 ]; }
wait_for 30 "level.txt of 280,000 bytes" saved
xdo keyup F1
xdo key Escape
expect_exit 0
[ "$(cd home && find . -type f ! -name level.txt | sort)" = "$strays" ] ||
  fail "the game changed what its directory held: $(cd home && find . -type f | tr '\n' ' ')"
! grep -q "data from\|BRIMOLUND_DATA_DIR\|not read\|not loaded" game.err ||
  fail "the installed game said: $(cat game.err)"
rm -rf home/images home/levels home/sounds home/FreeSansBold.ttf home/bloom.sfx home/about.html

# From a directory it cannot write, holding a level.txt saved before.
mkdir readonly
cp "$data/levels/ice.txt" readonly/level.txt
way=$(unwritable_way "$work/readonly")
if [ -z "$way" ]; then
  echo "SKIP: no way on this machine to start the game in a directory it cannot write"
else
  echo "unwritable directory: $way"
  start_game_in "$work/readonly" "$game" "$way"
  take_window "Brimolund"
  start_match canyon
  xdo keydown F1; sleep 1.5; xdo keyup F1
  # The game plays on: the player walks (one way or another, unless walled
  # in) and the view follows.
  shot before
  walked() { shot now; status_lines_in now && [ "$(differ now before 0 200 800 400)" -ge 5000 ]; }
  for key in w s a d; do
    xdo keydown "$key"; sleep 0.8; xdo keyup "$key"
    wait_until 3 walked && break
  done
  wait_for 10 "the match going on after F1" walked
  keep_shot now package-readonly
  xdo key Escape
  expect_exit 0
  [ "$(ls -A readonly)" = level.txt ] || fail "F1 left $(ls -A readonly | tr '\n' ' ') behind"
  cmp -s readonly/level.txt "$data/levels/ice.txt" || fail "the earlier level.txt changed"
  [ "$(grep -c 'level.txt' game.err)" -eq 1 ] ||
    fail "not one line about level.txt on the error stream: $(cat game.err)"
  chmod u+w readonly
fi
cd / && rm -rf "$work"
echo "play: ok"
