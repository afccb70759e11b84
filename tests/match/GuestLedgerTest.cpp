// The host's account of its guests' hands: which frame reads which moment,
// and when a frame is certain. The frames here are the host's, 20 ms each.
#include "match/GuestLedger.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr MatchMicros Frame = 20000;
constexpr MatchMicros Earliest = std::numeric_limits<MatchMicros>::min();

NetMoment MomentAt(MatchMicros stamp, std::uint8_t keys, std::uint8_t presses = 0)
{
    NetMoment moment;
    moment.Stamp = static_cast<std::uint64_t>(stamp);
    moment.Input.Keys = keys;
    moment.PausePresses = presses;
    return moment;
}

NetInput Told(MatchMicros through, std::vector<NetMoment> moments)
{
    NetInput input;
    input.Through = static_cast<std::uint64_t>(through);
    input.Moments = std::move(moments);
    return input;
}

// Frame `i` of place 1's guest as the host reads it, `after` the start of
// the frame before it (Earliest for the first frame not yet certain).
FrameRead Read(const GuestLedger& ledger, int i, MatchMicros after)
{
    FrameRead read;
    read.Humans = 0x03;
    ledger.Fill(read, after, Frame * i);
    return read;
}

}  // namespace

TEST(GuestLedger, AMomentInTimeIsReadByTheFrameItsStampSays)
{
    GuestLedger ledger;
    // W from 50 ms with a pause press; S from 60 ms (the frame at 60 ms
    // starts at the stamp: it has it).
    ledger.Take(1, Told(65000, {MomentAt(50000, ReplayKeyW, 1), MomentAt(60000, ReplayKeyS)}));
    EXPECT_EQ(Read(ledger, 2, Frame * 1).Inputs[1].Keys, 0) << "40 ms: before both";
    const FrameRead third = Read(ledger, 3, Frame * 2);
    EXPECT_EQ(third.Inputs[1].Keys, ReplayKeyS);
    ASSERT_EQ(third.PlaceEvents.size(), 1u) << "the press of 50 ms, in the frame of 60 ms";
    EXPECT_EQ(third.PlaceEvents[0].Type, ReplayPlacePause);
    EXPECT_EQ(third.PlaceEvents[0].Code, 1);
    EXPECT_TRUE(Read(ledger, 4, Frame * 3).PlaceEvents.empty()) << "the press once";
    // Told up to 65 ms: the frames that start by then can be certain.
    EXPECT_TRUE(ledger.AllIn(0x02, Frame * 3));
    EXPECT_FALSE(ledger.AllIn(0x02, Frame * 4));
    EXPECT_TRUE(ledger.AllIn(0x01, Frame * 4)) << "no guest: nothing to wait for";
}

TEST(GuestLedger, AMomentBeyondTheWindowCountsFromTheFirstFrameNotYetCertain)
{
    GuestLedger ledger;
    // The frames up to 300 ms wait for the guest, who says nothing, until
    // the window makes them certain without it.
    EXPECT_FALSE(FrameCertain(0, ConfirmWindowMicros, 1, ledger.AllIn(0x02, 0)));
    EXPECT_TRUE(FrameCertain(0, ConfirmWindowMicros + 1, 1, false));
    EXPECT_TRUE(FrameCertain(0, 0, MaxUncertainFrames + 1, false)) << "too many waiting";
    for (int i = 0; i <= 15; ++i) {
        EXPECT_EQ(Read(ledger, i, Earliest).Inputs[1].Keys, 0);
        ledger.Spend(Frame * i);
    }
    // Its moment of 100 ms comes now, with a press: the frame of 320 ms,
    // the first not yet certain, reads both; the frames after it keep the
    // input.
    ledger.Take(1, Told(330000, {MomentAt(100000, ReplayKeyA, 2)}));
    const FrameRead late = Read(ledger, 16, Earliest);
    EXPECT_EQ(late.Inputs[1].Keys, ReplayKeyA);
    EXPECT_EQ(late.PlaceEvents.size(), 1u);
    ledger.Spend(Frame * 16);
    const FrameRead next = Read(ledger, 17, Earliest);
    EXPECT_EQ(next.Inputs[1].Keys, ReplayKeyA);
    EXPECT_TRUE(next.PlaceEvents.empty()) << "spent";
}

TEST(GuestLedger, RepeatedAndStaleMomentsAreTakenOnce)
{
    GuestLedger ledger;
    const NetInput input = Told(40000, {MomentAt(20000, ReplayKeyW, 1), MomentAt(40000, ReplayKeyD)});
    for (int repeat = 0; repeat < 5; ++repeat)
        ledger.Take(1, input);  // the same Input, again and again
    EXPECT_EQ(ledger.Moments(1).Kept().size(), 2u);
    EXPECT_EQ(ledger.Received(1), 40000);
    // An older Input arriving late changes nothing, its clock included.
    ledger.Take(1, Told(25000, {MomentAt(20000, ReplayKeyW, 1)}));
    EXPECT_EQ(ledger.Moments(1).Kept().size(), 2u);
    EXPECT_TRUE(ledger.AllIn(0x02, 40000));
    EXPECT_EQ(Read(ledger, 2, Earliest).PlaceEvents.size(), 1u);
    // A place no guest can hold is ignored.
    ledger.Take(0, input);
    ledger.Take(4, input);
    EXPECT_EQ(ledger.Received(0), -1);
}

TEST(GuestLedger, APlaceWithoutItsGuestReadsNothing)
{
    GuestLedger ledger;
    ledger.Take(2, Told(40000, {MomentAt(10000, ReplayKeyW, 1)}));
    FrameRead read;
    read.Humans = 0x01;  // place 2's guest gone
    read.Inputs[2].Keys = ReplayKeyS;
    ledger.Fill(read, Earliest, 40000);
    EXPECT_EQ(read.Inputs[2], ReplayInput{});
    EXPECT_TRUE(read.PlaceEvents.empty());
}
