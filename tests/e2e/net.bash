# Shared by the whole-game scripts of network play: several games on this
# machine, each with an X display of its own, driven one at a time with
# lib.bash's functions (use_game says which). Sourced first, instead of
# lib.bash, which it sources itself.
#
# The script runs in a network namespace of its own with nothing but a
# loopback device: every packet of its games stays on 127.0.0.1, their
# announcements on the local network (sent to the broadcast address too)
# reach no other machine, and its ports are its own, so a fixed port
# (NET_PORT) never meets another program's. A machine that cannot make a
# namespace skips the script (status 77) and says so; it never passes it.
if [ -z "${BRIMOLUND_NETNS:-}" ]; then
  if ! unshare --net true 2>/dev/null; then
    echo "SKIP: $(basename "$0"): no network namespace can be made here (unshare --net needs root or user namespaces)"
    exit 77
  fi
  export BRIMOLUND_NETNS=1
  exec unshare --net -- "$BASH" "$0" "$@"
fi
ip link set lo up

source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"

NET_PORT=30710
NET_WORK=""
declare -A NET_PID NET_DISPLAY NET_DIR NET_WID

# A fresh working directory with the data; each game gets a directory of
# its own in it (its output, its recordings, its screenshots).
net_workdir() {
  NET_WORK=$(e2e_workdir "$1")
  cd "$NET_WORK"
}

# Starts an X server of its own for one game (Xvfb picks a free display
# number, as scripts/with-display does) and prints its DISPLAY. It ends with
# the script, as everything the script starts.
new_display() {
  local fifo number
  fifo=$(mktemp -u /tmp/brimolund-e2e-display.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" </dev/null >/dev/null 2>&1 &
  if ! read -r -t 60 number <"$fifo"; then
    rm -f "$fifo"
    fail "Xvfb did not start within 60 s"
  fi
  rm -f "$fifo"
  echo ":$number"
}

# Starts the game as NAME with ARGS on a display of its own, in NAME/ of the
# working directory (game.out and game.err there), and makes it the game
# that lib.bash's functions drive (use_game).
start_net_game() {
  local name=$1 display
  shift
  mkdir -p "$NET_WORK/$name"
  display=$(new_display)
  (
    cd "$NET_WORK/$name"
    stub_opener
    export DISPLAY=$display BRIMOLUND_DATA_DIR=$NET_WORK XDG_STATE_HOME=$NET_WORK/$name/state
    export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
    exec "$GAME" "$@" >game.out 2>game.err
  ) &
  NET_PID[$name]=$!
  NET_DISPLAY[$name]=$display
  NET_DIR[$name]=$NET_WORK/$name
  NET_WID[$name]=""
  use_game "$name"
}

# From now on lib.bash's functions (take_window, shot, press_at, wait_for,
# expect_exit, fail) act on game NAME: its display, its process, its window,
# its directory.
use_game() {
  if [ -n "${NET_CURRENT:-}" ]; then NET_WID[$NET_CURRENT]=$WID; fi
  NET_CURRENT=$1
  export DISPLAY=${NET_DISPLAY[$1]}
  GAME_PID=${NET_PID[$1]}
  cd "${NET_DIR[$1]}"
  WID=${NET_WID[$1]}
  if [ -n "$WID" ]; then read_geometry || true; fi
}

# Quits game NAME as a player does (Escape) and checks it ends with status 0.
quit_game() {
  use_game "$1"
  focus_window "$WID"
  xdo key Escape
  expect_exit 0
  NET_PID[$1]=""
}

# The map selection's panel: the port on its first line, a line a guest
# who joined, then who is awaited (frontend/MapSelect.h: at (251, 372),
# 529 wide, lines 25 pixels apart from 380).
host_line_lit() { [ "$(white_in now 251 $((380 + 25 * $1)) 520 25)" -ge 150 ]; }

# Starts a host on NET_PORT (or PORT) as NAME and waits for its map
# selection with the panel that says it hosts.
start_host() {
  local name=$1 port=${2:-$NET_PORT}
  start_net_game "$name" --host "$port"
  take_window "Brimolund"
  move_to 20 20
  hosting_shown() { map_select_shown && host_line_lit 0 && host_line_lit 1; }
  wait_for 60 "the host's map selection with its panel" hosting_shown
}

# True when the host's error stream and its panel both say that N guests
# have joined (Player 2 .. Player N+1): a line each on the panel after the
# port's, and the line after them (who is awaited, while a place is free).
host_lists_guests() {
  local n=$1 seat
  for seat in $(seq 2 $((n + 1))); do
    grep -q "^brimolund: Player $seat (127\.0\.0\.1:[0-9]*) joined" game.err || return 1
  done
  shot now
  for seat in $(seq 1 "$n"); do host_line_lit "$seat" || return 1; done
  if [ "$n" -lt 3 ]; then host_line_lit $((n + 1)) || return 1; fi
  return 0
}

# The waiting screen's places (frontend/WaitingScreen.h: from (20, 110),
# 32 pixels apart): "Player (the host)" first, then the guests.
place_line_lit() { [ "$(white_in now 20 $((112 + 32 * $1)) 380 26)" -ge 150 ]; }

# True when the guest's error stream says it joined as Player SEAT and its
# waiting screen lists the host and PLACES places in all.
guest_lists_places() {
  local seat=$1 places=$2 line
  grep -q "^brimolund: joined the host at 127\.0\.0\.1:$NET_PORT as Player $seat\$" game.err || return 1
  shot now
  for line in $(seq 0 $((places - 1))); do place_line_lit "$line" || return 1; done
  captions_at now $BACK
}

# Starts a guest as NAME joined to the host on NET_PORT (`--join`) and waits
# for its waiting screen to list the host and itself as Player SEAT.
start_guest() {
  local name=$1 seat=$2
  start_net_game "$name" --join "127.0.0.1:$NET_PORT"
  take_window "Brimolund"
  move_to 20 20
  wait_for 60 "$name's waiting screen listing the host and Player $seat" guest_lists_places "$seat" 2
}

# Window rectangles of the network screens' buttons.
PLAY_TOGETHER="251 500 299 47"; HOST_GAME="251 200 299 47"; JOIN_GAME="251 300 299 47"
JOIN_TYPED="501 385 299 47"; JOIN_ROW0="501 95 299 47"
play_together_shown() { shot now && captions_at now $HOST_GAME $JOIN_GAME $BACK; }
join_screen_shown() { shot now && captions_at now $JOIN_TYPED $BACK; }
# A game heard: the first row's "Join".
lan_game_listed() { join_screen_shown && captions_at now $JOIN_ROW0; }
