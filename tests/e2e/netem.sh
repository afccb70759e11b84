#!/usr/bin/env bash
# A network match over a slow, lossy network made by the kernel: a network
# namespace of the test's own whose loopback device delays every packet by
# 50 ms and loses 2 % of them (tc netem), so a 100 ms round trip; the host
# and its guest (tests/match/NetMatchTest.cpp's first match) play inside it,
# and the match plays to its end alike on both sides. Nothing outside this
# machine is ever addressed. Skipped (status 77), saying why, when the
# namespace cannot be made (no root, no iproute2) or the kernel has no netem
# (the relay of the guest's test program stands in for it then:
# NetMatch.AMatchPlaysOnAtATenthOfASecondsRoundTripAndTwoPercentLoss).
set -euo pipefail
game=$1
SOURCE_DIR=$2
source "$(dirname "$0")/lib.bash"

tests=$(dirname "$game")/tests/test_match
[ -x "$tests" ] || fail "no test program at $tests"
namespace=brimolund-netem-$$
work=$(e2e_workdir netem)
cd "$work"

skip() {
  echo "SKIP: $*"
  ip netns del "$namespace" 2>/dev/null || true
  exit 77
}
trap 'ip netns del "$namespace" 2>/dev/null || true; cd / && rm -rf "$work"' EXIT

command -v ip >/dev/null || skip "no ip command (iproute2)"
command -v tc >/dev/null || skip "no tc command (iproute2)"
ip netns add "$namespace" 2>/dev/null || skip "cannot make a network namespace (this needs root)"
ip netns exec "$namespace" ip link set lo up || skip "cannot bring up the namespace's loopback"
ip netns exec "$namespace" tc qdisc add dev lo root netem delay 50ms loss 2% 2>netem.err ||
  skip "this kernel has no netem queueing discipline ($(cat netem.err))"

# The display's socket is a file, which the namespace sees as any process
# does.
set +e
timeout $((${BRIMOLUND_TEST_SECONDS:-270} - 10)) ip netns exec "$namespace" \
  env ALSOFT_DRIVERS=null "$tests" --gtest_filter='NetMatch.AHostAndAGuestPlayOneMatchAndBothRecordIt' >netem.out 2>&1
status=$?
set -e
grep -q "\[  PASSED  \] 1 test" netem.out || fail "the match over netem (status $status): $(tail -n 30 netem.out)"
echo "netem: ok (a match at 100 ms round trip and 2 % loss, both recordings alike)"
