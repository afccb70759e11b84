#!/usr/bin/env bash
# Network play's screens as players see them, each game on its own display,
# all on 127.0.0.1 in a network namespace of the script's own (net.bash):
# a host (`--host PORT`) lists the guests who join on its map selection; a
# guest joined with `--join` lists the host and itself on its waiting
# screen; another guest finds the game on the join screen ("Play Together",
# "Join a Game"), joins it from its row, leaves with "Back" and joins again
# by typing the address; a second host on the same port says the port is
# taken; when the host quits, each guest is told and returns (to the main
# menu, to the join screen), and every game ends with status 0. A PORT or
# an address that is not one is one line and status 2.
set -euo pipefail
GAME=$1
SOURCE_DIR=$2
source "$(dirname "$0")/net.bash"

net_workdir netplay

# The command line, without a display.
for misuse in "--host 0" "--host 65536" "--host x" "--join" "--join host:0" "--join [::1]"; do
  set +e
  # shellcheck disable=SC2086
  DISPLAY= "$GAME" $misuse >misuse.out 2>misuse.err
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "$misuse: status $status, expected 2"
  [ "$(wc -l <misuse.err)" -eq 1 ] && grep -q '^brimolund: .*(see --help)$' misuse.err ||
    fail "$misuse: expected one line, got: $(cat misuse.err)"
done

# A host, and a guest joined from the command line.
start_host host
keep_shot now host-waiting
start_guest alice 2
keep_shot now guest-waiting
use_game host
wait_for 20 "the host listing Player 2" host_lists_guests 1
keep_shot now host-one-guest

# Another guest through the menus: the join screen lists the game heard on
# the network; its row's "Join" joins it as Player 3.
start_net_game bob
take_window "Brimolund"
move_to 20 20
wait_for 60 "bob's main menu" main_menu_shown
captions_at now $PLAY_TOGETHER || fail "no \"Play Together\" at (251, 500)"
press_at 400 523
wait_for 20 "the Play Together screen" play_together_shown
keep_shot now play-together
press_at 400 323
wait_for 20 "the join screen listing the host's game" lan_game_listed
keep_shot now join-screen
press_at 650 118
wait_for 20 "bob's waiting screen" guest_lists_places 3 3
use_game host
wait_for 20 "the host listing Player 3" host_lists_guests 2

# "Back" leaves: the host frees the place; bob is on the join screen again,
# types the address (an F among other letters types, it does not switch to
# full screen) and joins as Player 3 once more.
use_game bob
press_at 150 575
wait_for 20 "bob's join screen after Back" join_screen_shown
use_game host
left() { grep -q "^brimolund: Player 3 (127\.0\.0\.1:[0-9]*) left$" game.err; }
wait_for 20 "the host seeing Player 3 leave" left
use_game bob
focus_window "$WID"
move_to 20 20
xdo type --delay 60 "127.0.0.1:f"
sleep 0.5
read_geometry || fail "bob's window is gone: the typed f switched the window mode"
[ "$WIN_W" -eq 800 ] || fail "the typed f switched the window mode"
xdo key BackSpace
xdo type --delay 60 "$NET_PORT"
typed() { shot now; [ "$(white_in now 20 385 470 47)" -ge 200 ]; }
wait_for 10 "the typed address in its field" typed
keep_shot now join-typed
xdo key Return
rejoined() { [ "$(grep -c "^brimolund: joined the host at 127\.0\.0\.1:$NET_PORT as Player 3\$" game.err)" -eq 2 ]; }
wait_for 20 "bob joined again by the typed address" rejoined
wait_for 20 "bob's waiting screen again" guest_lists_places 3 3

# A second host on the same port: the port is taken, said on the error
# stream and over the main menu.
start_net_game second --host "$NET_PORT"
take_window "Brimolund"
move_to 20 20
taken() { grep -q "^brimolund: cannot host on port $NET_PORT: " game.err; }
wait_for 30 "the second host's line" taken
notice_shown() { main_menu_shown && [ "$(white_in now 90 198 620 60)" -ge 300 ]; }
wait_for 20 "the main menu with the line" notice_shown
keep_shot now port-taken
quit_game second

# The host quits: each guest is told, and returns where it came from with
# the line on its screen.
quit_game host
use_game alice
told() { grep -q "^brimolund: the host at 127\.0\.0\.1:$NET_PORT closed the game$" game.err; }
wait_for 20 "alice told the host closed the game" told
wait_for 20 "alice's main menu with the line" notice_shown
keep_shot now guest-host-left
use_game bob
wait_for 20 "bob told the host closed the game" told
bob_notice() { join_screen_shown && [ "$(white_in now 20 445 760 30)" -ge 150 ]; }
wait_for 20 "bob's join screen with the line" bob_notice
quit_game alice
quit_game bob

cd / && rm -rf "$NET_WORK"
echo "netplay: ok"
