# Shared by the end-to-end scripts: a working directory, the game started in
# the background, waiting for its window and its exit. Every process a
# script starts ends with it (script-group.bash).
source "$(dirname "${BASH_SOURCE[0]}")/../support/script-group.bash"
GAME_PID=""

# A failed check: says what failed and, for the log of a run elsewhere, what
# the game said last and which of its windows were up.
fail() {
  echo "FAIL: $*" >&2
  if [ -s game.err ]; then echo "the game's last words:" >&2; tail -n 5 game.err >&2; fi
  if [ -n "$GAME_PID" ]; then
    echo "its windows: $(xdotool search --pid "$GAME_PID" --name . 2>/dev/null | while read -r id; do
      printf '%s "%s" ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"; done)" >&2
  fi
  exit 1
}

# However a script ends (a failed check, an error under set -e or set -u),
# the game it started ends with it, and so does everything else it started
# (the game's openers among them): a game left running would put its
# windows in the way of the next script's.
end_game() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID" 2>/dev/null || true
    kill -CONT "$GAME_PID" 2>/dev/null || true  # stopped (send_while_busy), it would wait on
  fi
  stop_desktop
  end_script_group
}
trap end_game EXIT

# ---------------------------------------------------------------------------
# A desktop of the script's own: an X server on a display number of its own
# and, when asked, openbox on it. DISPLAY is set to it; it ends with the
# script (stop_desktop, called by end_game).
DESKTOP_PIDS=()

# Waits (up to 60 s) for the X server started last to write its display
# number to FIFO; sets DISPLAY. False when it ended or did not answer.
await_display() {
  local fifo=$1 number
  read -r -t 60 number <"$fifo" || return 1
  rm -f "$fifo"
  export DISPLAY=":$number"
}

# A private Xvfb of SIZE (1280x1024 by default); with "openbox", a window
# manager on it.
start_desktop() {
  local fifo
  fifo=$(mktemp -u /tmp/brimolund-desktop.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  await_display "$fifo" || fail "Xvfb did not start"
  [ "${2:-}" = openbox ] && start_openbox
  return 0
}

start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  for _ in $(seq 1 100); do wmctrl -m >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "openbox did not start"
}

stop_desktop() {
  local pid
  for pid in "${DESKTOP_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${DESKTOP_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  DESKTOP_PIDS=()
}

# A fresh working directory; copies the data directory unless told "empty".
# The game started by start_game reads its data from there.
e2e_workdir() {
  local dir=/tmp/brimolund-e2e-$1-$$
  rm -rf "$dir"; mkdir -p "$dir"
  if [ "${2:-}" != empty ]; then cp -r "$SOURCE_DIR/data/." "$dir/"; fi
  echo "$dir"
}

# Starts the game in the working directory, reading its data from there
# (BRIMOLUND_DATA_DIR) and keeping its recordings in state/ there
# (XDG_STATE_HOME) unless told otherwise, with the desktop's opener stubbed
# (stub_opener) so that "About" never opens a browser.
start_game() {
  stub_opener
  BRIMOLUND_DATA_DIR=$PWD XDG_STATE_HOME=${XDG_STATE_HOME:-$PWD/state} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
    "$1" >game.out 2>game.err &
  GAME_PID=$!
}

# Waits (up to 60 s) for a visible window of the game started last with this
# exact title; prints its id.
wait_window() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --pid "$GAME_PID" --name "^$1\$" 2>/dev/null | tail -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before showing '$1'"
    sleep 0.1
  done
  fail "no window '$1'"
}

focus_window() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdo windowfocus --sync "$1" || true
  sleep 0.3
}

# Waits (up to 60 s) for the game to end with this status.
expect_exit() {
  local status
  for _ in $(seq 1 600); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end"
  set +e; wait "$GAME_PID"; status=$?; set -e
  GAME_PID=""
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1 (stderr: $(cat game.err))"
}

# Escape ends the match and the game with status 0, and its one recording in
# state/ passes `GAME --check-replay`, without a display.
quit_and_check_recording() {
  xdo key Escape
  expect_exit 0
  local recordings=(state/brimolund/replays/*.replay)
  [ -f "${recordings[0]}" ] || fail "no recording: $(ls -R state 2>&1)"
  env -u DISPLAY "$1" --check-replay "${recordings[0]}" >check.txt || fail "the recording: $(cat check.txt)"
}

# ---------------------------------------------------------------------------
# Driving the game as a player: its window, the pointer, screenshots, sound.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WID=""; WIN_X=0; WIN_Y=0; WIN_W=800; WIN_H=600; FULL=0

# The helper for what xdotool and ImageMagick cannot do (e2e-helper.c), built
# once per source version.
helper() {
  local source=$E2E_DIR/e2e-helper.c
  local bin=/tmp/brimolund-e2e-helper-$(cksum <"$source" | cut -d' ' -f1)
  if [ ! -x "$bin" ]; then
    cc -O2 -o "$bin.$$" "$source" -lX11 || fail "cannot build the e2e helper"
    mv -f "$bin.$$" "$bin"
  fi
  "$bin" "$@"
}

# Sends events to the game's window WINDOW (the helper's send) so that the
# game finds all of them pending at once, as after a long frame: the game is
# stopped while they are sent and for a moment after, since the X server may
# otherwise hand them over in two writes and the game poll in between.
send_while_busy() {
  kill -STOP "$GAME_PID"
  helper send "$@" || { kill -CONT "$GAME_PID"; fail "cannot send $*"; }
  sleep 0.5
  kill -CONT "$GAME_PID"
}

# Puts a stand-in for the desktop's opener first in PATH: it records its
# arguments in opened.txt of the working directory instead of opening a
# browser. Called by start_game.
stub_opener() {
  mkdir -p "$PWD/e2e-bin"
  printf '#!/bin/sh\necho "$@" >> "%s/opened.txt"\n' "$PWD" >"$PWD/e2e-bin/xdg-open"
  chmod +x "$PWD/e2e-bin/xdg-open"
  case ":$PATH:" in *":$PWD/e2e-bin:"*) ;; *) export PATH="$PWD/e2e-bin:$PATH" ;; esac
}

# Sends the game's sound to out.wav in the working directory (OpenAL Soft's
# wave writer, 16-bit stereo at 44.1 kHz, written as it is mixed, in real time).
capture_audio() {
  cat >"$PWD/alsoft.conf" <<CONF
[general]
drivers = wave
sample-type = int16
channels = stereo
frequency = 44100
[wave]
file = $PWD/out.wav
CONF
  export ALSOFT_CONF=$PWD/alsoft.conf ALSOFT_DRIVERS=wave
}

# xdotool, tried again when it could not connect to the X server, as a busy
# one now and then refuses. Only then: a command that failed after it
# connected may have acted already (a key sent twice would toggle twice).
xdo() {
  local attempt status errors
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    # In a list, so that a failure is looked at even under set -e.
    { errors=$(xdotool "$@" 2>&1 1>&3 3>&-) && return 0 || status=$?; } 3>&1
    case "$errors" in
      *"open display"*|*"new xdo instance"*) sleep 0.2 ;;
      *) [ -n "$errors" ] && echo "$errors" >&2; return "$status" ;;
    esac
  done
  xdotool "$@"
}

# Reads the window's place on the screen and size into WIN_X, WIN_Y, WIN_W,
# WIN_H; fails when the window is gone. xwininfo's absolute place is the
# client area's, also under a window manager's frame.
read_geometry() {
  local info x y w h
  info=$(xwininfo -id "$WID" 2>/dev/null) || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *\(-\?[0-9]*\)$/\1/p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *\(-\?[0-9]*\)$/\1/p' <<<"$info")
  w=$(sed -n 's/^ *Width: *\([0-9]*\)$/\1/p' <<<"$info")
  h=$(sed -n 's/^ *Height: *\([0-9]*\)$/\1/p' <<<"$info")
  [ -n "$x" ] && [ -n "$y" ] && [ -n "$w" ] && [ -n "$h" ] || return 1
  WIN_X=$x; WIN_Y=$y; WIN_W=$w; WIN_H=$h
  # A window over the whole screen is the game's full-screen one.
  FULL=0
  [ "$x" -eq 0 ] && [ "$y" -eq 0 ] && [ "$w $h" = "$(xdo getdisplaygeometry)" ] && FULL=1
  return 0
}

# The game draws an 800 x 600 picture over its window: stretched over a
# window, at its own shape between black bars in full screen. AREA sets AX,
# AY, AW, AH to where the picture lies in the window; px and py give the
# window pixel over a picture point; rect turns a picture rectangle (x y w
# h) into the window's.
area() {
  AX=0; AY=0; AW=$WIN_W; AH=$WIN_H
  if [ "$FULL" = 1 ]; then
    AH=$(((WIN_W * 1200 + 800) / 1600))
    if [ "$AH" -gt "$WIN_H" ]; then AH=$WIN_H; AW=$(((WIN_H * 1600 + 600) / 1200)); fi
    AX=$(((WIN_W - AW) / 2)); AY=$(((WIN_H - AH) / 2))
  fi
}
px() { area; echo $((AX + ($1 * AW + 799) / 800)); }
py() { area; echo $((AY + ($1 * AH + 599) / 600)); }
rect() {
  local x y
  x=$(px "$1"); y=$(py "$2")
  echo "$x $y $(($(px $(($1 + $3))) - x)) $(($(py $(($2 + $4))) - y))"
}

# Waits for the window with this title, moves a window (not a full-screen
# one) to the top-left corner of the screen, where all of it is visible (the
# test screen is 1024 x 768), and gives it the keyboard focus. A window found
# may be gone a moment later (the first of two re-creations in one frame):
# the search then starts again.
take_window() {
  local attempt
  for attempt in $(seq 1 50); do
    WID=$(wait_window "$1")
    read_geometry && break
    [ "$attempt" -eq 50 ] && fail "every window '$1' found was gone at once"
    sleep 0.2
  done
  if [ "$WIN_W" -eq 800 ] && [ "$WIN_H" -eq 600 ]; then
    xdo windowmove "$WID" 0 0
    for _ in $(seq 1 50); do read_geometry || fail "window $WID gone"; [ "$WIN_X" -eq 0 ] && [ "$WIN_Y" -eq 0 ] && break; sleep 0.1; done
  fi
  focus_window "$WID"
}

# The pointer to window pixel (x, y): an absolute move, since the game reads
# the pointer through its own window's events.
move_to() { xdo mousemove $((WIN_X + $1)) $((WIN_Y + $2)); sleep 0.1; }

# A press of the left button at window pixel (x, y), held long enough for a
# menu's pass to see it (a button is pressed while the button is held).
press_at() {
  move_to "$1" "$2"
  xdo mousedown 1; sleep "${3:-0.15}"; xdo mouseup 1
}

# The window's picture as NAME.ppm in the working directory.
shot() {
  helper grab "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H" "$1.ppm" || fail "no screenshot"
}

# Counts of a rectangle of NAME.ppm by colour class, as shell variables
# total, white, black, red, green, blue, brown, grey.
colours() {
  local counts
  counts=$(helper colours "$1.ppm" "$2" "$3" "$4" "$5") || fail "cannot read $1.ppm"
  eval "$counts"
}

# Near-white pixels in a rectangle of NAME.ppm.
white_in() { colours "$@"; echo "$white"; }

# Pixels that differ visibly between A.ppm and B.ppm in a rectangle (the
# whole window without one).
differ() { helper diff "$1.ppm" "$2.ppm" "${3:-0}" "${4:-0}" "${5:-$WIN_W}" "${6:-$WIN_H}"; }

# Runs a check until it holds, for at most SECONDS seconds; fails with the
# description when it never does.
wait_for() {
  local seconds=$1 what=$2; shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $what (stderr: $(tail -n 5 game.err))"
    [ "$SECONDS" -ge "$end" ] && fail "$what: not within $seconds s"
    sleep 0.2
  done
}

# Like wait_for, but only tells whether the check held in time.
wait_until() {
  local seconds=$1; shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    sleep 0.2
  done
}

# Keeps a screenshot for the documentation when E2E_SHOTS names a directory.
keep_shot() {
  if [ -n "${E2E_SHOTS:-}" ]; then
    mkdir -p "$E2E_SHOTS" && convert "$1.ppm" "$E2E_SHOTS/$2.png"
  fi
}

# Window rectangles (x y w h) of the buttons of the menus, and of the text of
# the instructions.
INSTRUCTIONS="251 300 299 47"; PLAY="251 400 299 47"; ABOUT="501 553 299 47"
BACK="0 553 299 47"; CANYON="251 100 299 47"; ICE="251 200 299 47"; ISLAND="251 300 299 47"
TEXT="10 10 700 280"  # above the main menu's buttons

# True when each picture rectangle (four numbers each) of NAME.ppm holds a
# caption's white strokes, as many as the picture's scale gives them.
captions_at() {
  local name=$1 r; shift
  area
  while [ $# -ge 4 ]; do
    r=$(rect "$1" "$2" "$3" "$4")
    [ "$(white_in "$name" $r)" -ge $((150 * AW * AH / 480000)) ] || return 1
    shift 4
  done
}
main_menu_shown() { shot now && captions_at now $INSTRUCTIONS $PLAY $ABOUT; }
map_select_shown() { shot now && captions_at now $BACK $CANYON $ICE $ISLAND; }

# The four status lines of a match at the top left of the picture:
# "Player: 40" at y 0, "Bot1: 40" at 50, "Bot2: 40" at 100, "Bot3: 40" at 150.
status_lines_in() {
  local y
  for y in 0 50 100 150; do
    [ "$(white_in "$1" $(rect 0 "$y" 240 45))" -ge 100 ] || return 1
  done
}
# The status lines over a world that covers most of the window.
status_lines_shown() {
  shot now
  status_lines_in now || return 1
  colours now 0 200 "$WIN_W" $((WIN_H - 200))
  [ $((black * 2)) -lt "$total" ]
}

# Waits (up to 20 s) until the game's window titled "Quarrendel" (or the
# title given second, a pattern) is in full screen (MODE "full") or a window
# of 800 x 600 ("window"), and takes it (take_window). F switches the window
# in place; a close request then F makes a new one.
take_quarrendel() {
  local end=$((SECONDS + 20)) title=${2:-Quarrendel}
  while :; do
    WID=$(wait_window "$title")
    if read_geometry; then
      case $1 in
        full) [ "$FULL" = 1 ] && break ;;
        window) [ "$WIN_W" -eq 800 ] && [ "$WIN_H" -eq 600 ] && break ;;
        *) fail "take_quarrendel: no mode $1" ;;
      esac
    fi
    [ "$SECONDS" -ge "$end" ] && fail "the window \"$title\" is ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}, not in $1 mode"
    sleep 0.2
  done
  take_window "$title"
}

# From a freshly started game: "Play Game", then the map selection, with the
# pointer on the map's button. MAP is canyon, ice or island.
to_map_button() {
  local y
  case $1 in canyon) y=123 ;; ice) y=223 ;; island) y=323 ;; *) fail "no map $1" ;; esac
  move_to 20 20
  wait_for 60 "the main menu" main_menu_shown
  press_at 400 425
  wait_for 30 "the map selection" map_select_shown
  move_to 400 "$y"
}

# Replaces Canyon's level in the working directory's data by a plain of
# patches of the three materials in no repeating order (a view moved by a
# few patches cannot look as it did), at layer 4 all over, with each bot's start
# point (40 units from the player's) in a pit 8 layers deep: a bot cannot
# climb out, nor come near enough to fire, so the view round the player
# holds nothing but the patches and the player's own shots, however long
# the test takes.
plain_canyon() {
  awk 'function pit(x, z, bx, bz) { return (x - bx) ^ 2 + (z - bz) ^ 2 <= 9 }
    BEGIN {
      for (x = 0; x < 100; x++) for (layer = 0; layer < 14; layer++) for (z = 0; z < 100; z++) {
        inpit = pit(x, z, 90, 50) || pit(x, z, 10, 50) || pit(x, z, 50, 90)
        cell = 0
        if (layer > 4) cell = 3
        if (layer == 4) cell = 1 + (int(x / 3) * 73 + int(z / 3) * 151 + int(x / 3) * int(z / 3) * 37) % 101 % 3
        if (inpit && layer < 12) cell = 0
        printf "%d ", cell
      }
    }' >levels/canyon.txt
}

# A short press where the pointer is: long enough for a pass of the menu to
# see it held most of the time, short enough that its release is queued
# before the match that it starts polls its first events, so the player does
# not start out firing.
short_press() { xdo mousedown 1; sleep 0.06; xdo mouseup 1; }

# From a freshly started game to the first frames of the map's match. A
# press that no pass of the menu saw is tried again.
start_match() {
  local attempt
  to_map_button "$1"
  for attempt in 1 2 3 4 5 6; do
    short_press
    wait_until 8 status_lines_shown && break
    map_select_shown || break
  done
  move_to 400 300  # the middle of the window: the view does not scroll
  wait_for 60 "the $1 match with its status lines" status_lines_shown
}

# ---------------------------------------------------------------------------
# A game started from a directory of its own, as an installed game is: the
# script's working directory keeps the screenshots and the game's output.

# Runs COMMAND with DIR as its working directory, in one of the ways to make
# DIR unwritable to it (or plainly with "plain"):
#   mode   DIR's mode 555 stops anyone but root;
#   caps   for root: without the capabilities that let root override modes;
#   mount  DIR on a read-only bind mount in a mount namespace of its own.
run_in() {
  local way=$1 dir=$2
  shift 2
  case $way in
    plain | mode) cd "$dir" && exec "$@" ;;
    caps) cd "$dir" && exec setpriv --bounding-set=-dac_override,-dac_read_search,-fowner "$@" ;;
    mount)
      exec unshare --mount --propagation private sh -c \
        'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" && shift && exec "$@"' sh "$dir" "$@" ;;
    *) fail "no way $way" ;;
  esac
}

# Makes DIR mode 555 and prints the first way (see run_in) in which a
# command started there cannot create a file in it; prints nothing when
# there is none on this machine.
unwritable_way() {
  local dir=$1 way
  chmod 555 "$dir"
  for way in mode caps mount; do
    if [ "$( (run_in "$way" "$dir" sh -c 'touch probe 2>/dev/null || echo refused') 2>/dev/null)" = refused ] &&
      [ ! -e "$dir/probe" ]; then
      echo "$way"
      return 0
    fi
    chmod u+w "$dir" && rm -f "$dir/probe" && chmod 555 "$dir"
  done
}

# Starts GAME with DIR as its working directory, run in WAY (run_in; plain
# by default), its output in game.out and game.err here, the opener stubbed.
start_game_in() {
  local dir=$1 game=$2 way=${3:-plain}
  stub_opener
  (run_in "$way" "$dir" env ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" XDG_STATE_HOME="${XDG_STATE_HOME:-$PWD/state}" \
    "$game") >game.out 2>game.err &
  GAME_PID=$!
}

# True when the white lettering inside a button at (X, Y) of NAME.ppm (the
# picture's rim left out) is centred on (X + 149, Y + 19) within a pixel.
caption_centred() {
  local name=$1 x=$2 y=$3 left top right bottom
  read -r left top right bottom <<<"$(helper inkbox "$name.ppm" $((x + 4)) $((y + 3)) 291 41)" || return 1
  # Doubled, to stay in whole numbers: the box's centre is (left + right + 1) / 2.
  local dx=$((left + right + 1 - 2 * (x + 149))) dy=$((top + bottom + 1 - 2 * (y + 19)))
  echo "caption at ($x, $y): centre off by ($dx, $dy) half pixels"
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}

# ---------------------------------------------------------------------------
# Hostile conditions.

# Replaces the stand-in opener with a slow one: it records its arguments in
# opened.txt and its process id in opener.pid, then takes SECONDS to return,
# as an opener that waits for the browser to close does.
slow_opener() {
  mkdir -p "$PWD/e2e-bin"
  printf '#!/bin/sh\necho "$@" >> "%s/opened.txt"\necho $$ > "%s/opener.pid"\nexec sleep %s\n' \
    "$PWD" "$PWD" "$1" >"$PWD/e2e-bin/xdg-open.new"
  chmod +x "$PWD/e2e-bin/xdg-open.new"
  mv -f "$PWD/e2e-bin/xdg-open.new" "$PWD/e2e-bin/xdg-open"
}

# The peak of the game's resident memory so far, in kB.
game_peak_kb() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$GAME_PID/status"; }
