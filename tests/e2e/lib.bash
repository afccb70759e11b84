# Shared by the end-to-end scripts: a working directory, the game started in
# the background, waiting for its window and its exit.
GAME_PID=""

fail() { echo "FAIL: $*" >&2; [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null; exit 1; }

# A fresh working directory; copies the data directory unless told "empty".
e2e_workdir() {
  local dir=/tmp/brimolund-e2e-$1-$$
  rm -rf "$dir"; mkdir -p "$dir"
  if [ "${2:-}" != empty ]; then cp -r "$SOURCE_DIR/data/." "$dir/"; fi
  echo "$dir"
}

start_game() {
  ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$1" >game.out 2>game.err &
  GAME_PID=$!
}

# Waits (up to 60 s) for a visible window with this exact title; prints its id.
wait_window() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before showing '$1'"
    sleep 0.1
  done
  fail "no window '$1'"
}

focus_window() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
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
