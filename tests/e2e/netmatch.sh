#!/usr/bin/env bash
# A network match as two players play it, each game on its own display, on
# 127.0.0.1 in a network namespace of the script's own (net.bash): a guest
# joins with --join; the host picks Canyon and both windows show the match;
# the guest walks and fires (on its own display, its own keys and pointer)
# and pauses the match for both with P, then resumes it; the host closes its
# window mid-match: the guest is told and returns to its main menu; both
# games end with status 0; both recordings pass --check-replay with the same
# frame count, the same end and the same statistics, which show Player 2
# played by a person who fired.
set -euo pipefail
GAME=$1
SOURCE_DIR=$2
source "$(dirname "$0")/net.bash"

net_workdir netmatch

start_host host
start_guest alice 2
use_game host
wait_for 20 "the host listing Player 2" host_lists_guests 1

# The host picks Canyon: both screens show the match.
press_at 400 123
wait_for 30 "the host's match" status_lines_shown
keep_shot now host-match
use_game alice
wait_for 30 "the guest's match" status_lines_shown
keep_shot now guest-match

# The guest walks right and fires at a pointer right of its place.
focus_window "$WID"
move_to 650 300
xdo keydown d
xdo mousedown 1
sleep 2
xdo mouseup 1
xdo keyup d

# P on the guest's screen pauses the match on both; P again resumes it.
xdo key p
paused_banner() { shot now; [ "$(white_in now 250 280 320 80)" -ge 300 ]; }
wait_for 10 "the guest's screen paused" paused_banner
use_game host
wait_for 10 "the host's screen paused by the guest" paused_banner
keep_shot now host-paused-by-guest
use_game alice
focus_window "$WID"
xdo key p
resumed() { shot now; [ "$(white_in now 250 280 320 80)" -lt 100 ]; }
wait_for 10 "the match going on" resumed
sleep 1

# The host closes its window mid-match: its game ends; the guest is told and
# goes back to its main menu.
quit_game host
use_game alice
told() { grep -q "^brimolund: the host at 127\.0\.0\.1:$NET_PORT closed the game$" game.err; }
wait_for 20 "the guest told the host closed the game" told
wait_for 20 "the guest's main menu" main_menu_shown
quit_game alice

# Both recordings: the same match, frame for frame.
check() {
  local recording
  recording=$(ls "$NET_WORK/$1/state/brimolund/replays/"*.replay)
  [ "$(echo "$recording" | wc -l)" -eq 1 ] || fail "$1: not one recording: $recording"
  env -u DISPLAY "$GAME" --check-replay "$recording" >"$NET_WORK/$1.check" 2>"$NET_WORK/$1.check.err" ||
    fail "$1's recording: $(cat "$NET_WORK/$1.check" "$NET_WORK/$1.check.err")"
}
check host
check alice
head -n 1 "$NET_WORK/host.check" | grep -q "^replay ok: [0-9]* frames, closed$" ||
  fail "the host's recording: $(cat "$NET_WORK/host.check")"
cmp -s "$NET_WORK/host.check" "$NET_WORK/alice.check" ||
  fail "the recordings differ: host: $(cat "$NET_WORK/host.check"); guest: $(cat "$NET_WORK/alice.check")"
grep -q "^Player 2: human, [1-9][0-9]* shots, " "$NET_WORK/host.check" ||
  fail "the guest's shots did not reach the host: $(cat "$NET_WORK/host.check")"

echo "netmatch: ok ($(head -n 1 "$NET_WORK/host.check"); $(grep '^Player 2' "$NET_WORK/host.check"))"
cd / && rm -rf "$NET_WORK"
