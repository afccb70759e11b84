#!/usr/bin/env bash
# The quit signals end a match as its close box does: SIGTERM (logout, kill),
# SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal closed), each sent
# to a game in a Canyon match, end it with status 0, and the match's
# recording is finished: one file in the replay folder that --check-replay
# passes with status 0.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir signals)
cd "$work"

for signal in TERM INT HUP; do
  # A state folder per signal: the recording found is this match's.
  export XDG_STATE_HOME=$work/state-$signal
  start_game "$game"
  take_window "Brimolund"
  start_match canyon
  xdo keydown d; sleep 1; xdo keyup d
  kill -s "$signal" "$GAME_PID"
  expect_exit 0

  recordings=("$XDG_STATE_HOME"/brimolund/replays/*.replay)
  [ "${#recordings[@]}" -eq 1 ] && [ -s "${recordings[0]}" ] ||
    fail "after SIG$signal the replay folder holds: $(ls -lR "$XDG_STATE_HOME" 2>&1)"
  set +e
  env -u DISPLAY "$game" --check-replay "${recordings[0]}" >check.out 2>check.err
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "--check-replay of the match ended by SIG$signal: status $status: $(cat check.out check.err)"
  echo "SIG$signal: status 0, recording of $(stat -c %s "${recordings[0]}") bytes checked: $(cat check.out)"
done
cd / && rm -rf "$work"
echo "signals: ok"
