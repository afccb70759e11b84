#!/usr/bin/env bash
# The game among hostile data files: a sound that is a directory, a sound
# whose header claims a 2 GB data chunk (a 144-byte file), the Canyon level as
# a FIFO, the bloom effect as a directory, and the menu picture claiming
# 17000 x 17000 pixels. The menu appears (black where its picture would be),
# Canyon is chosen and its match plays on the world as it was, memory stays
# bounded, each refused file is named in one line on the error stream, and
# Escape ends the program with status 0.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir hostile)
cd "$work"

rm sounds/shoot.wav && mkdir sounds/shoot.wav
{ head -c 40 sounds/explosion1.wav; printf '\xf0\xff\xff\x7f'; head -c 100 /dev/zero; } >lying.wav
mv lying.wav sounds/explosion1.wav
rm levels/canyon.txt && mkfifo levels/canyon.txt
rm bloom.sfx && mkdir bloom.sfx
# A PNG signature, IHDR of 17000 x 17000 RGBA, an empty zlib stream, IEND
# (the CRCs left zero: nothing the game does checks them).
{
  printf '\x89PNG\r\n\x1a\n'
  printf '\0\0\0\x0dIHDR\0\0\x42\x68\0\0\x42\x68\x08\x06\0\0\0\0\0\0\0'
  printf '\0\0\0\x08IDAT\x78\x9c\x03\0\0\0\0\x01\0\0\0\0'
  printf '\0\0\0\0IEND\0\0\0\0'
} >images/menuback.png

start_game "$game"
take_window "Brimolund"
move_to 20 20
wait_for 60 "the main menu's captions" main_menu_shown
colours now 0 0 800 290
[ $((black * 10)) -ge $((total * 9)) ] || fail "the refused menu picture is not left black ($black of $total black)"

# Canyon: its level cannot be read, so the match plays on the world as it was
# (the solid box of start-up), without the bloom effect. A shot plays the
# empty shot sound.
start_match canyon
xdo click 1
sleep 2
wait_for 20 "the match still running" status_lines_shown
peak=$(game_peak_kb)
[ "$peak" -lt 1000000 ] || fail "the game's memory peaked at $peak kB"
xdo key Escape
expect_exit 0

# The lying sound is no refusal: it plays the 50 samples it holds.
for file in sounds//shoot.wav levels//canyon.txt bloom.sfx images//menuback.png; do
  [ "$(grep -c "$file\"" game.err)" -eq 1 ] || fail "not one line about $file: $(cat game.err)"
done
cd / && rm -rf "$work"
echo "hostile: ok (peak resident memory $peak kB)"
