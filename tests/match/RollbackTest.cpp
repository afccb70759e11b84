// Playing ahead of what is certain: a match corrected by running its frames
// again ends where a match told the truth from the start ends; each sound
// plays once however often its frame runs, and not at all when a correction
// undoes it; moments of people land in the frames their stamps say.
#include "match/Rollback.h"

#include "combat/Bullet.h"
#include "match/MatchCombatants.h"
#include "platform/SharedObjects.h"
#include "replay/StateDigest.h"
#include "world/MapRecipes.h"

#include "MatchFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::uint64_t StateOf(const Match& match)
{
    const MatchCombatants& c = match.Combatants;
    return FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer) ^ WorldDigest();
}

// Place 1 played by hand: walking and firing as `truth` says for frame i.
FrameRead HandsAt(int i, bool truth)
{
    FrameRead read;
    read.Humans = 0x03;
    ReplayInput& guest = read.Inputs[1];
    guest.Keys = (i / 10) % 2 ? ReplayKeyW : ReplayKeyD;
    guest.Buttons = truth && i % 7 < 3 ? ReplayButtonLeft : 0;
    guest.MouseX = 300 + (i * 37) % 400;
    guest.MouseY = 200 + (i * 53) % 300;
    return read;
}

NetMoment MomentAt(MatchMicros stamp, std::uint8_t keys, std::uint8_t presses = 0, bool away = false)
{
    NetMoment moment;
    moment.Stamp = static_cast<std::uint64_t>(stamp);
    moment.Input.Keys = keys;
    moment.PausePresses = presses;
    moment.Away = away;
    return moment;
}

}  // namespace

// Frames played with a wrong guess about a guest's fire button, then made
// certain with the truth one by one, each time running the rest again: the
// end is the match a host told the truth from the start would have.
TEST(Rollback, ACorrectedMatchEndsWhereTheTrueOneDoes)
{
    constexpr int Frames = 240;
    constexpr float Seconds = 1.0f / 30.0f;
    AllocateWorldGrids();
    GameRandom.State = SeededRandomState(3);  // the tints too
    ASSERT_TRUE(LoadTestMap(CanyonRecipe));
    ClearBullets();
    std::uint64_t truth = 0;
    {
        Match match(CanyonRecipe.StartX, CanyonRecipe.StartZ);
        for (int i = 0; i < Frames; ++i)
            match.Step(HandsAt(i, true), Seconds, true);
        truth = StateOf(match);
    }
    GameRandom.State = SeededRandomState(3);
    ASSERT_TRUE(LoadTestMap(CanyonRecipe));
    ClearBullets();
    Match match(CanyonRecipe.StartX, CanyonRecipe.StartZ);
    Rollback roll(match);
    // Twelve frames ahead of the certain state at every step, the guess
    // wrong (never firing); then the truth of the oldest, and the rest run
    // again with the guess.
    constexpr int Ahead = 12;
    for (int i = 0; i < Ahead; ++i)
        roll.Ahead(HandsAt(i, false), Seconds, true, MicrosOf(Seconds) * i, 0);
    for (int certain = 0; certain < Frames; ++certain) {
        roll.Confirm(HandsAt(certain, true), Seconds, true, 0);
        for (int i = certain + 1; i < std::min(Frames, certain + 1 + Ahead); ++i)
            roll.Ahead(HandsAt(i, false), Seconds, true, MicrosOf(Seconds) * i, 0);
    }
    roll.ToBase();
    EXPECT_EQ(StateOf(match), truth);
    EXPECT_EQ(roll.BaseClock, MicrosOf(Seconds) * Frames);
    EXPECT_GT(roll.Rollbacks, 200u);
    EXPECT_GT(roll.FramesRerun, 2000u);
}

TEST(CuePlayer, EachSoundPlaysOnceHoweverOftenItsFrameRuns)
{
    Sound shot;  // empty: playing is a no-op; the player counts
    CuePlayer cues;
    const SoundCue guestShot{&shot, 1};
    cues.Take({guestShot}, 100000, 100000);
    EXPECT_EQ(cues.Played, 1);
    // The frames run again from before it, the shot a frame later now.
    for (int run = 0; run < 5; ++run) {
        cues.Rerun(50000);
        cues.Take({guestShot}, 116000, 200000);
    }
    EXPECT_EQ(cues.Played, 1) << "asked for again at about its moment: not played again";

    // A second shot of the same place soon after is a sound of its own.
    cues.Rerun(50000);
    cues.Take({guestShot}, 116000, 200000);
    cues.Take({guestShot}, 150000, 200000);
    EXPECT_EQ(cues.Played, 2);
    // Another place's shot at the same moment is another sound.
    cues.Take({SoundCue{&shot, 2}}, 150000, 200000);
    EXPECT_EQ(cues.Played, 3);
}

TEST(CuePlayer, ASoundACorrectionUndidOrThatComesTooLateIsNotPlayed)
{
    Sound blast;
    CuePlayer cues;
    cues.Take({SoundCue{&blast, 0}}, 100000, 100000);
    cues.Rerun(50000);  // run again without it: nothing more is played
    cues.Take({}, 100000, 120000);
    EXPECT_EQ(cues.Played, 1);
    // First asked for long after its moment (a correction that found a shot
    // of a second ago): silent.
    cues.Take({SoundCue{&blast, 3}}, 100000, 100000 + CuePlayer::Late + 1);
    EXPECT_EQ(cues.Played, 1);
    cues.Take({SoundCue{&blast, 3}}, 900000, 900000 + CuePlayer::Late);
    EXPECT_EQ(cues.Played, 2);
}

TEST(PlaceMoments, InputsAndEventsLandInTheFramesTheirStampsSay)
{
    PlaceMoments moments;
    moments.Add(MomentAt(100, ReplayKeyW));
    moments.Add(MomentAt(200, ReplayKeyA, 1));
    moments.Add(MomentAt(300, ReplayKeyS, 0, true));
    const ReplayInput before{ReplayKeyD, 0, 0, 0};
    EXPECT_EQ(moments.InputAt(99, before).Keys, ReplayKeyD) << "before the first: what was certain";
    EXPECT_EQ(moments.InputAt(100, before).Keys, ReplayKeyW) << "a frame starting at the stamp has it";
    EXPECT_EQ(moments.InputAt(299, before).Keys, ReplayKeyA);
    EXPECT_EQ(moments.InputAt(5000, before).Keys, ReplayKeyS);
    EXPECT_EQ(moments.EventsIn(100, 200).size(), 1u) << "(after, upTo]";
    EXPECT_TRUE(moments.EventsIn(200, 299).empty());
    EXPECT_EQ(moments.EventsIn(-1, 1000).size(), 2u);

    // Spent up to 250: the input then holds on, its press is gone.
    moments.Spend(250);
    EXPECT_EQ(moments.InputAt(260, before).Keys, ReplayKeyA);
    EXPECT_EQ(moments.EventsIn(-1, 1000).size(), 1u);
    // A moment that arrives late lands right after the newest kept.
    moments.Add(MomentAt(150, ReplayKeyW, 2));
    EXPECT_EQ(moments.Kept().back().Stamp, 301u);
    EXPECT_EQ(moments.EventsIn(300, 301).size(), 1u);
}

TEST(PlaceMoments, AFloodKeepsOnlyTheNewest)
{
    PlaceMoments moments;
    for (MatchMicros stamp = 1; stamp <= 100000; ++stamp)
        moments.Add(MomentAt(stamp, ReplayKeyW));
    EXPECT_EQ(moments.Kept().size(), PlaceMoments::MaxKept);
    EXPECT_EQ(moments.Kept().back().Stamp, 100000u);
}
