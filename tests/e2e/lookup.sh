#!/usr/bin/env bash
# Joining a game by a name that a name server never answers: the window
# goes on drawing and answering while the name is looked up.
#  - `--join NAME`: the waiting screen shows "Joining NAME:30610...", and its
#    "Back" returns to the main menu at once, the lookup still under way.
#  - A name typed on the join screen: the waiting screen again, and the close
#    box ends the game within a few seconds, with status 0.
# The script runs in network and mount namespaces of its own: nothing but a
# loopback device, and a resolver configuration of its own whose one name
# server, on 127.0.0.1, takes every question and answers none (the e2e
# helper's silent listener); the resolver would wait 30 s for it. Nothing
# outside this machine is ever addressed. Skipped (status 77), saying why,
# where the namespaces cannot be made.
set -euo pipefail
if [ -z "${BRIMOLUND_LOOKUP_NS:-}" ]; then
  if ! unshare --net --mount true 2>/dev/null; then
    echo "SKIP: $(basename "$0"): no network and mount namespaces can be made here (unshare needs root or user namespaces)"
    exit 77
  fi
  export BRIMOLUND_LOOKUP_NS=1
  exec unshare --net --mount -- "$BASH" "$0" "$@"
fi
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"
ip link set lo up

work=$(e2e_workdir lookup)
cd "$work"

skip() {
  echo "SKIP: $*"
  cd / && rm -rf "$work"
  exit 77
}

# The resolver of this mount namespace only: the silent server, one
# question, 30 s of waiting for it; names from /etc/hosts, then it.
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' >resolv.conf
printf 'hosts: files dns\n' >nsswitch.conf
mount --bind resolv.conf /etc/resolv.conf 2>/dev/null || skip "cannot put a resolver configuration of its own in place"
mount --bind nsswitch.conf /etc/nsswitch.conf 2>/dev/null || skip "cannot put a name service order of its own in place"
helper silent 127.0.0.1 53 >silent.out 2>&1 &
listening() { grep -q listening silent.out; }
for _ in $(seq 1 100); do listening && break; sleep 0.1; done
listening || fail "the silent name server did not start: $(cat silent.out)"

NAME=games.brimolund.test
HOST_GAME="251 200 299 47"; JOIN_GAME="251 300 299 47"; JOIN_TYPED="501 385 299 47"
play_together_shown() { shot now && captions_at now $HOST_GAME $JOIN_GAME $BACK; }
join_screen_shown() { shot now && captions_at now $JOIN_TYPED $BACK; }
# The waiting screen: its heading's lettering along the top, and "Back".
waiting_shown() { shot now && captions_at now $BACK && [ "$(white_in now 10 10 700 40)" -ge 150 ]; }
lookup_ended() { grep -q "cannot find the host" game.err; }

start_desktop 1024x768
start_game_args() {
  stub_opener
  BRIMOLUND_DATA_DIR=$PWD XDG_STATE_HOME=$PWD/state ALSOFT_DRIVERS=null "$game" "$@" >game.out 2>game.err &
  GAME_PID=$!
}

# --join NAME: the waiting screen comes and "Back" answers, well within the
# resolver's 30 s.
started=$SECONDS
start_game_args --join "$NAME"
take_window "Brimolund"
move_to 20 20
wait_for 20 "the waiting screen while $NAME is looked up" waiting_shown
keep_shot now joining-a-name
press_at 150 575
wait_for 10 "the main menu after \"Back\" during the lookup" main_menu_shown
lookup_ended && fail "the lookup ended before \"Back\" was tried: $(cat game.err)"
[ $((SECONDS - started)) -lt 25 ] || fail "the screens took $((SECONDS - started)) s"

# A typed name: the join screen, the waiting screen, then the close box.
press_at 400 523
wait_for 10 "the Play Together screen" play_together_shown
press_at 400 323
wait_for 10 "the join screen" join_screen_shown
focus_window "$WID"
move_to 20 20
started=$SECONDS
xdo type --delay 30 "$NAME"
xdo key Return
wait_for 10 "the waiting screen for the typed $NAME" waiting_shown
helper send "$WID" close
for _ in $(seq 1 50); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end within 5 s of the close box during a lookup"
expect_exit 0
lookup_ended && fail "the lookup ended before the close box was tried: $(cat game.err)"
[ $((SECONDS - started)) -lt 25 ] || fail "joining a typed name and closing took $((SECONDS - started)) s"
cd / && rm -rf "$work"
echo "lookup: ok (the window answered while a name server kept the game waiting)"
