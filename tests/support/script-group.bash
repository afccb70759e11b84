# Sourced first by every test script (the whole-game and the package tests):
# every process the script starts ends with it, however it ends.
#
# The script runs as the leader of a process group of its own (under ctest it
# would share ctest's), so that whatever it starts, and whatever that starts
# in turn (the game, the game's opener, xdotool, a package build's
# compilers), is in the group. The whole group is ended:
#   - when the script exits, by a failed check or an error under set -e too
#     (the EXIT trap; a script that sets its own calls end_script_group in it);
#   - when the script has run for BRIMOLUND_TEST_SECONDS (600 unless set;
#     ctest sets it below its own time limit), by a watchdog, which says so;
#   - when the script is gone without its trap (killed) or whoever started it
#     is (ctest killed, or stopped by Ctrl-C), by the same watchdog within a
#     second.
# Sourced without arguments, so that "$@" is the script's own.

# Reads the script's state, parent and process group from /proc into
# SCRIPT_STATE, SCRIPT_PARENT and SCRIPT_GROUP (after "pid (name) " come
# these three); false when the script is gone.
read_script_status() {
  local stat
  { read -r stat <"/proc/$$/stat"; } 2>/dev/null || return 1
  read -r SCRIPT_STATE SCRIPT_PARENT SCRIPT_GROUP _ <<<"${stat##*) }"
}

read_script_status
if [ "$SCRIPT_GROUP" != "$$" ]; then
  # Not a group leader, so setsid makes a new session and group in place:
  # the same process, still ctest's child, runs the script from the top.
  exec setsid "$BASH" "$0" "$@"
fi

# Ends every process of the group but the script itself; a stopped one is
# woken to receive its signal.
end_script_group() {
  trap '' TERM
  kill -TERM -- "-$$" 2>/dev/null || true
  kill -CONT -- "-$$" 2>/dev/null || true
}
trap end_script_group EXIT

# The watchdog: it checks once a second that the script runs (not a zombie)
# as the child of the process that started it, and within its time.
(
  trap - EXIT
  parent=$SCRIPT_PARENT
  end=$((SECONDS + ${BRIMOLUND_TEST_SECONDS:-600}))
  while read_script_status && [ "$SCRIPT_STATE" != Z ] && [ "$SCRIPT_PARENT" = "$parent" ]; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "FAIL: $(basename "$0") did not end within ${BRIMOLUND_TEST_SECONDS:-600} s" >&2
      break
    fi
    sleep 1
  done
  kill -TERM -- "-$$" 2>/dev/null
  kill -CONT -- "-$$" 2>/dev/null
) </dev/null >/dev/null &
