#!/usr/bin/env bash
# A match recorded as a player plays it, and its recording replayed: a Canyon
# match with walking, firing, a blast, a pause and an F toggle, closed by its
# close box in the middle, leaves one recording in the replay folder;
# --check-replay (with no display) replays it to the same state and names
# its frames and that it was closed; a copy with one byte of its frames
# changed is not passed and says why; a copy cut short is replayed up to its
# cut, which both its lines say; --replay shows the match (the world and the
# status lines) in a window titled as a replay, with its caption, stands
# still while P holds the playback, keeps its title through F and F again,
# goes on after the next P, and ends with 0 at its end.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir replay)
cd "$work"
export XDG_STATE_HOME=$work/state

# The match, as a player plays it.
start_game "$game"
take_window "Brimolund"
start_match canyon
xdo keydown d; sleep 1; xdo keyup d
move_to 600 250
xdo mousedown 1; sleep 1; xdo mouseup 1
move_to 400 300
xdo click 3
sleep 1
xdo key p; sleep 1; xdo key p
xdo keydown w; sleep 1; xdo keyup w
xdo key f
take_window "Quarrendel"
sleep 2
take_window "Quarrendel"
helper send "$WID" close
expect_exit 0

# One recording, named by the match's start and its map.
recordings=(state/brimolund/replays/*.replay)
[ "${#recordings[@]}" -eq 1 ] && [ -f "${recordings[0]}" ] || fail "recordings: $(ls -R state 2>&1)"
recording=${recordings[0]}
[[ "$(basename "$recording")" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}-canyon\.replay$ ]] ||
  fail "the recording is named $(basename "$recording")"

# Checked without a display: the same state in every frame.
check() { set +e; env -u DISPLAY "$game" --check-replay "$1" >check.out 2>check.err; status=$?; set -e; }
check "$recording"
[ "$status" -eq 0 ] || fail "--check-replay of the recording: status $status: $(cat check.out check.err)"
frames=$(sed -n 's/^replay ok: \([0-9]*\) frames, closed$/\1/p' check.out)
[ -n "$frames" ] && [ "$frames" -ge 50 ] || fail "--check-replay printed: $(cat check.out)"
echo "the recording: $(stat -c %s "$recording") bytes, $frames frames"

# One byte of the last frames changed: refused, and why.
size=$(stat -c %s "$recording")
cp "$recording" changed.replay
printf '\x55' | dd of=changed.replay bs=1 seek=$((size - 60)) conv=notrunc status=none
cmp -s changed.replay "$recording" && printf '\xaa' | dd of=changed.replay bs=1 seek=$((size - 60)) conv=notrunc status=none
check changed.replay
[ "$status" -ne 0 ] || fail "a recording with a byte changed passed: $(cat check.out)"
grep -q "damaged\|differs" check.out check.err || fail "no reason given: $(cat check.out check.err)"

# Cut short: replayed up to the cut, which is said.
head -c $((size - 900)) "$recording" >cut.replay
check cut.replay
[ "$status" -eq 0 ] || fail "--check-replay of a cut recording: status $status: $(cat check.out check.err)"
grep -q "is cut inside its frame block" check.err || fail "the cut was not said: $(cat check.err)"
cut=$(sed -n 's/^replay ok: \([0-9]*\) frames, cut at frame \1$/\1/p' check.out)
[ -n "$cut" ] && [ "$cut" -lt "$frames" ] || fail "the cut recording replayed: $(cat check.out)"

# Played back in the window: the match as it was seen, then status 0.
BRIMOLUND_DATA_DIR=$work ALSOFT_DRIVERS=null "$game" --replay "$recording" >game.out 2>game.err &
GAME_PID=$!
take_window "Quarrendel \\(replay\\)"
wait_for 30 "the recorded match with its status lines" status_lines_shown
# The caption in the picture's bottom-right corner: white letters.
caption=$(white_in now 700 560 100 40)
[ "$caption" -gt 20 ] || fail "no caption in the playback's corner ($caption white pixels)"
keep_shot now replay
# Paused early on, while the recorded match runs (bots walk, bullets fly):
# the picture stands still.
xdo key p
sleep 0.5
shot paused1; sleep 1; shot paused2
[ "$(differ paused1 paused2)" -lt 50 ] || fail "the playback went on while paused: $(differ paused1 paused2) pixels changed"
# F and F again, held: full screen and back, titled as a replay throughout.
xdo key f
take_quarrendel full "Quarrendel \\(replay\\)"
xdo key f
take_quarrendel window "Quarrendel \\(replay\\)"
shot paused2
xdo key p
moving() { shot now; [ "$(differ now paused2)" -ge 200 ]; }
wait_for 20 "the playback going on after P" moving
expect_exit 0
cd / && rm -rf "$work"
echo "replay: ok ($frames frames; cut short: $cut)"
