#!/usr/bin/env bash
# Full screen on an X server that has real display modes, as a player's has:
# Xorg with the dummy video driver (a configuration written here, a display
# number of its own) whose monitor offers 1920x1080, 1280x1024 and 800x600,
# under openbox. Xvfb has a single mode and would hide a mode switch.
#  - F covers the screen at its own resolution with the picture at its 4:3
#    shape between black bars; xrandr still shows 1920x1080; the drawn "Play
#    Game" works in full screen.
#  - F again gives the window back its place and size.
#  - Another window's place is never changed, and the mode stays 1920x1080.
# Skipped (status 77), saying why, when the dummy server cannot start here.
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

work=$(e2e_workdir fullscreen)
cd "$work"

skip() {
  echo "SKIP: $*"
  cd / && rm -rf "$work"
  exit 77
}

# Xorg's dummy driver with a monitor of three modes, 1920x1080 first. The
# server is told to leave virtual terminals and input devices alone, and to
# read no configuration but this one.
start_dummy_xorg() {
  local fifo
  command -v Xorg >/dev/null || skip "no Xorg (xserver-xorg-core)"
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] || skip "no dummy video driver (xserver-xorg-video-dummy)"
  # A directory of its own with one file in it (the server takes an empty one
  # for none and reads the system's).
  mkdir -p xorg.conf.d
  echo "# nothing beyond xorg.conf" >xorg.conf.d/00-none.conf
  cat >xorg.conf <<'CONF'
Section "ServerFlags"
  Option "DontVTSwitch" "true"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "AllowMouseOpenFail" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1920x1080" 173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync
  Modeline "1280x1024" 109.00 1280 1368 1496 1712 1024 1027 1034 1063 -hsync +vsync
  Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "1280x1024" "800x600"
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen "screen"
EndSection
CONF
  fifo=$(mktemp -u /tmp/brimolund-xorg.XXXXXX)
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$PWD/xorg.conf" -configdir "$PWD/xorg.conf.d" -logfile "$PWD/xorg.log" \
    -noreset -nolisten tcp -novtswitch -sharevts 3>"$fifo" >xorg.out 2>&1 &
  DESKTOP_PIDS+=($!)
  await_display "$fifo" ||
    skip "the dummy X server did not start here: $(grep -h -m 3 '(EE)' xorg.log xorg.out 2>/dev/null | tr '\n' ' ')"
  xdpyinfo >/dev/null 2>&1 || skip "the dummy X server does not answer"
}

mode() { xrandr | sed -n 's/^ *\([0-9]*x[0-9]*\) .*\*.*/\1/p'; }
place_of() { xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left \([XY]\): *\(-\?[0-9]*\)$/\2/p' | tr '\n' ' '; }
press_picture() { move_to "$(px "$1")" "$(py "$2")"; xdo mousedown 1; sleep 0.15; xdo mouseup 1; }
menu_on_picture() { read_geometry && main_menu_shown; }
maps_on_picture() { read_geometry && map_select_shown; }

start_dummy_xorg
start_openbox
[ "$(mode)" = 1920x1080 ] || fail "the dummy screen starts at $(mode), not 1920x1080"
xrandr | grep -q "^ *800x600 " || fail "the dummy monitor offers no 800x600: $(xrandr | tr '\n' ' ')"

# Another window, where a desktop's would be, and the game's window away
# from the corner.
xmessage -geometry +1402+740 "another window" 2>/dev/null &
other=$!
other_id=""
for _ in $(seq 1 100); do
  other_id=$(xdotool search --onlyvisible --pid "$other" --name . 2>/dev/null | head -n 1 || true)
  [ -n "$other_id" ] && break
  sleep 0.2
done
[ -n "$other_id" ] || fail "the other window did not show"
other_place=$(place_of "$other_id")
start_game "$game"
take_window "Brimolund"
xdo windowmove "$WID" 300 200
placed() { read_geometry && [ "$WIN_X" -ne 0 ] && [ "$WIN_Y" -ne 0 ]; }
wait_for 20 "the window moved from the corner" placed
windowed="$WIN_X $WIN_Y $WIN_W $WIN_H"
move_to 20 20
wait_for 60 "the main menu" menu_on_picture

# F: the window covers the screen, whose mode stays.
focus_window "$WID"
xdo key f
take_quarrendel full
[ "$WIN_W $WIN_H" = "1920 1080" ] || fail "in full screen the window is ${WIN_W}x${WIN_H}"
[ "$(mode)" = 1920x1080 ] || fail "full screen switched the display to $(mode)"
wait_for 20 "the main menu in full screen" menu_on_picture
keep_shot now fullscreen-1920x1080
area
[ "$AW $AH $AX $AY" = "1440 1080 240 0" ] || fail "the picture should lie at 240, 0, 1440 x 1080: $AX $AY $AW $AH"
colours now 0 0 "$AX" "$WIN_H"
[ "$black" -eq "$total" ] || fail "the bar left of the picture is not black ($black of $total)"
colours now $((AX + AW)) 0 $((WIN_W - AX - AW)) "$WIN_H"
[ "$black" -eq "$total" ] || fail "the bar right of the picture is not black ($black of $total)"
[ "$(place_of "$other_id")" = "$other_place" ] || fail "the other window moved from $other_place to $(place_of "$other_id")"

# The drawn "Play Game" works in full screen; "Back" returns.
press_picture 400 423
wait_for 20 "the map selection in full screen" maps_on_picture
press_picture 150 575
wait_for 20 "the main menu after \"Back\"" menu_on_picture

# F again: the window where it was, as large as it was.
xdo key f
windowed_again() { read_geometry && [ "$FULL" = 0 ] && [ "$WIN_W" -eq 800 ] && [ "$WIN_H" -eq 600 ]; }
wait_for 20 "a window again after F again" windowed_again
[ "$WIN_X $WIN_Y $WIN_W $WIN_H" = "$windowed" ] ||
  fail "after F again the window is at $WIN_X $WIN_Y $WIN_W $WIN_H, not $windowed"
[ "$(mode)" = 1920x1080 ] || fail "after F again the display is at $(mode)"
[ "$(place_of "$other_id")" = "$other_place" ] || fail "the other window moved from $other_place to $(place_of "$other_id")"
move_to 20 20
wait_for 20 "the main menu in a window again" menu_on_picture

xdo key Escape
expect_exit 0
kill "$other" 2>/dev/null || true
cd / && rm -rf "$work"
echo "fullscreen: ok"
