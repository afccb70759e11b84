/*
 * Tests the match layer over flat ground with feet at -5: where MatchCombatants starts its four
 * figures, how ResolveBulletHits scores bullets, how hit boxes compare truncated cells, and how
 * the winner checks feed WinTimer. WinnerTest builds a full Match and plays single frames through
 * SimulateMatchFrames via PlayFrame; the table of winner cases calls CheckWinners and
 * MatchCombatants::CheckWinner directly on fresh combatants.
 */
#include "CombatFixture.h"

#include "match/Combatants.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"

#include <utility>

class MatchTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // Layer 6 and below are solid, so a figure on the ground has its feet at -5, one minus the
        // top solid layer.
        FlatWorld(6);
    }
};

TEST_F(MatchTest, CombatantsStartAroundTheStartPoint)
{
    // The bots start 40 units from the start point along +x, -x and +z, and the player and bot 3
    // are shown at height 1.
    MatchCombatants match(50.0f, 50.0f);
    EXPECT_EQ(match.ThePlayer.PosX, 50.0f);
    EXPECT_EQ(match.ThePlayer.PosY, 1.0f);
    EXPECT_EQ(match.ThePlayer.PosZ, 50.0f);
    EXPECT_EQ(match.Bot1.PosX, 90.0f);
    EXPECT_EQ(match.Bot1.PosZ, 50.0f);
    EXPECT_EQ(match.Bot2.PosX, 10.0f);
    EXPECT_EQ(match.Bot2.PosZ, 50.0f);
    EXPECT_EQ(match.Bot3.PosX, 50.0f);
    EXPECT_EQ(match.Bot3.PosZ, 90.0f);
    EXPECT_EQ(match.Bot3.PosY, 1.0f);
    EXPECT_EQ(match.Bot1.Number, 1);
    EXPECT_EQ(match.Bot2.Number, 2);
    EXPECT_EQ(match.Bot3.Number, 3);
    EXPECT_EQ(match.WinTimer, 0.0f);
}

class HitTest : public MatchTest {
protected:
    // Combatants standing apart on level ground (feet at -5).
    MatchCombatants Match{50.0f, 50.0f};
    void SetUp() override
    {
        MatchTest::SetUp();
        Place(Match.ThePlayer, 20.0f, 20.0f);
        Place(Match.Bot1, 40.0f, 40.0f);
        Place(Match.Bot2, 60.0f, 60.0f);
        Place(Match.Bot3, 80.0f, 80.0f);
    }
    template <class Combatant>
    static void Place(Combatant& combatant, float x, float z)
    {
        combatant.PosX = combatant.PrevX = x;
        combatant.PosZ = combatant.PrevZ = z;
        combatant.PosY = combatant.PrevY = -5.0f;
    }
    void Resolve() { ResolveBulletHits(Match.ThePlayer, Match.Bot1, Match.Bot2, Match.Bot3); }
};

TEST_F(HitTest, FirstBulletInListOrderScoresOnePerFrame)
{
    FireBullet(60.5f, -4.0f, 60.5f, 1.0f, 0.0f, 0);  // at bot 2
    FireBullet(40.5f, -4.0f, 40.5f, 1.0f, 0.0f, 0);  // at bot 1
    // Each figure starts at 40 health and a hit takes 1. Only the first bullet in list order
    // scores here: the one at bot 2 is removed, the one at bot 1 waits for the next call, and a
    // third call finds nothing left.
    Resolve();
    EXPECT_EQ(Match.Bot2.Health, 39.0f);
    EXPECT_EQ(Match.Bot1.Health, 40.0f);
    ASSERT_EQ(BulletList.size(), 1u);
    EXPECT_EQ(BulletList.front()->PosX, 40.5f);
    EXPECT_EQ(Explosion1Sound.PlayRequests(), 0) << "no sound for a hit";
    Resolve();
    EXPECT_EQ(Match.Bot1.Health, 39.0f);
    EXPECT_TRUE(BulletList.empty());
    Resolve();
    EXPECT_EQ(Match.Bot1.Health, 39.0f);
}

TEST_F(HitTest, OwnBulletsPassThroughTheirShooter)
{
    FireBullet(60.0f, -4.0f, 60.0f, 1.0f, 0.0f, 2);  // bot 2's own
    // Owner 2 matches bot 2, so the bullet neither hurts it nor is removed.
    Resolve();
    EXPECT_EQ(Match.Bot2.Health, 40.0f);
    EXPECT_EQ(BulletList.size(), 1u);
    // Bot 1 standing in the same place is hit by it.
    Place(Match.Bot1, 61.0f, 59.0f);
    // Bot 1 at (61, 59) is one cell from the bullet's (60, 60) on each axis and one layer below
    // it, inside the hit box.
    Resolve();
    EXPECT_EQ(Match.Bot1.Health, 39.0f);
    EXPECT_EQ(Match.Bot2.Health, 40.0f);
    EXPECT_TRUE(BulletList.empty());
}

TEST_F(HitTest, PlayerComesFirstAndItsOwnBulletsPass)
{
    Place(Match.Bot1, 20.0f, 20.0f);  // with the player
    FireBullet(20.0f, -4.0f, 20.0f, 1.0f, 0.0f, 3);
    // Both figures share the cell; bot 3's bullet hits the player, which is checked first, and is
    // spent before it reaches bot 1.
    Resolve();
    EXPECT_EQ(Match.ThePlayer.Health, 39.0f);
    EXPECT_EQ(Match.Bot1.Health, 40.0f);
    FireBullet(20.0f, -4.0f, 20.0f, 1.0f, 0.0f, 0);
    // The player's own bullet passes it and hits bot 1.
    Resolve();
    EXPECT_EQ(Match.ThePlayer.Health, 39.0f);
    EXPECT_EQ(Match.Bot1.Health, 39.0f);
}

struct BoxCase {
    const char* name;
    float x, y, z;  // the bullet, against bot 1 at (40, -5, 40)
    bool hits;
};

TEST_F(HitTest, HitBoxComparesTruncatedCoordinates)
{
    // A hit needs the truncated cells to differ by at most 1 in x and z and at most 3 in height:
    // 41.99 gives 41, one from 40, while 38.99 gives 38, two away; -8.9 gives -8, three layers
    // from -5.
    const BoxCase cases[] = {
        {"same cell", 40.0f, -5.0f, 40.0f, true},
        {"x one cell on, fraction ignored", 41.99f, -5.0f, 40.0f, true},
        {"x two cells on", 42.0f, -5.0f, 40.0f, false},
        {"x one cell back", 39.0f, -5.0f, 40.0f, true},
        {"x two cells back", 38.99f, -5.0f, 40.0f, false},
        {"z one cell on", 40.0f, -5.0f, 41.5f, true},
        {"z two cells on", 40.0f, -5.0f, 42.5f, false},
        {"three layers up", 40.0f, -2.0f, 40.0f, true},
        {"four layers up", 40.0f, -1.0f, 40.0f, false},
        {"three layers down", 40.0f, -8.0f, 40.0f, true},
        {"four layers down", 40.0f, -9.0f, 40.0f, false},
        {"-5.9 truncates to -5", 40.0f, -8.9f, 40.0f, true},
        {"far away after a long frame", 4e30f, -5.0f, 40.0f, false},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBullets();
        // The cases share bot 1, so its health is restored before each shot.
        Match.Bot1.Health = 40.0f;
        FireBullet(c.x, c.y, c.z, 1.0f, 0.0f, 0);
        Resolve();
        EXPECT_EQ(Match.Bot1.Health, c.hits ? 39.0f : 40.0f);
        EXPECT_EQ(BulletList.empty(), c.hits);
    }
}

TEST_F(HitTest, TruncationIsTowardZeroAroundTheOrigin)
{
    Place(Match.Bot1, 0.9f, 50.0f);  // x index 0
    // Toward zero, 0.9 gives 0 and -1.9 gives -1, one apart; rounding down would give -2 and a
    // miss.
    FireBullet(-1.9f, -4.0f, 50.0f, 1.0f, 0.0f, 0);  // x index -1: one apart
    Resolve();
    EXPECT_EQ(Match.Bot1.Health, 39.0f);
}

// What one frame of the match's loop left.
struct Played {
    std::string Line;  // on the banner for the next frame
    bool Over = false;
};

// Plays one running frame of these seconds through the match's loop.
Played PlayFrame(::Match& match, float seconds)
{
    Played played;
    bool first = true;
    // The time callback returns the given seconds on its first read and -1 on every later one;
    // played keeps the last FrameDone reported.
    SimulateMatchFrames(
        match, [&first, seconds](FrameRead&) { return std::exchange(first, false) ? seconds : -1.0f; },
        {[&played](const FrameDone& done) {
            played = Played{done.Line, done.Over};
            return true;
        }});
    return played;
}

// A match where only the player lives, with nothing flying.
class WinnerTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        // Emplaced here rather than held as a plain member, which would be built before SetUp
        // flattens the world.
        Game.emplace(50.0f, 50.0f);
    }
    // Made once the world is: the match's start computes its maps.
    std::optional<::Match> Game;
};

TEST_F(WinnerTest, QuarterSecondFramesEndAtTheNinthWinnerFrame)
{
    Game->Combatants.Bot1.Health = 0.0f;
    Game->Combatants.Bot2.Health = 0.0f;
    Game->Combatants.Bot3.Health = 0.0f;
    // Each 0.25 second frame adds 0.25 to WinTimer, so after eight it stands at 2.0 and the match
    // is not yet over; the ninth takes it past 2.
    for (int frame = 1; frame <= 8; ++frame) {
        const Played played = PlayFrame(*Game, 0.25f);
        EXPECT_EQ(played.Line, "Player Wins");
        EXPECT_FALSE(played.Over) << "frame " << frame;
    }
    EXPECT_EQ(Game->Combatants.WinTimer, 2.0f);
    const Played ninth = PlayFrame(*Game, 0.25f);
    EXPECT_EQ(ninth.Line, "Player Wins");
    EXPECT_TRUE(ninth.Over);
}

TEST_F(WinnerTest, NoWinnerWhileTwoLive)
{
    Game->Combatants.Bot1.Health = 0.0f;
    Game->Combatants.Bot2.Health = 0.0f;
    EXPECT_EQ(PlayFrame(*Game, 0.25f).Line, "");
    EXPECT_EQ(Game->Combatants.WinTimer, 0.0f);
    Game->Combatants.ThePlayer.Health = 0.0f;
    EXPECT_EQ(PlayFrame(*Game, 0.25f).Line, "Bot3 Wins");
    EXPECT_EQ(Game->Combatants.WinTimer, 0.25f);
}

struct WinnerCase {
    const char* name;
    bool playerDead, bot1Dead, bot2Dead, bot3Dead;
    const char* line;
    float frames;  // how many times frameSeconds WinTimer grows
};

TEST_F(WinnerTest, ChecksRunInOrderAndALivingPlayerSkipsTheBots)
{
    // Each check holds when the other three are dead and adds frameSeconds to the timer, and the
    // winner is the last check that held: with everyone dead all four hold, giving Bot3 and 4 x
    // 0.5 = 2.0.
    const WinnerCase cases[] = {
        {"player alone", false, true, true, true, "Player Wins", 1.0f},
        {"bot 1 alone", true, false, true, true, "Bot1 Wins", 1.0f},
        {"bot 2 alone", true, true, false, true, "Bot2 Wins", 1.0f},
        {"bot 3 alone", true, true, true, false, "Bot3 Wins", 1.0f},
        {"player and bot 1", false, false, true, true, "", 0.0f},
        {"all dead", true, true, true, true, "Bot3 Wins", 4.0f},
        {"all alive", false, false, false, false, "", 0.0f},
    };
    for (const WinnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        MatchCombatants match(50.0f, 50.0f);
        match.ThePlayer.Health = c.playerDead ? 0.0f : 1.0f;
        match.Bot1.Health = c.bot1Dead ? 0.0f : 1.0f;
        match.Bot2.Health = c.bot2Dead ? 0.0f : 1.0f;
        // A dead bot 3 gets -1, so health below zero counts as dead just as 0 does.
        match.Bot3.Health = c.bot3Dead ? -1.0f : 1.0f;
        float winTimer = 0.0f;
        const int winner = CheckWinners(match.ThePlayer, match.Bot1, match.Bot2, match.Bot3, 0.5f, winTimer);
        EXPECT_EQ(winner < 0 ? "" : WinnerLine(PlaceName(match, winner)), c.line);
        EXPECT_EQ(winTimer, 0.5f * c.frames);
        EXPECT_EQ(match.CheckWinner(0.5f), winner);
        // Even the 2.0 of the all-dead case is not enough, because the win shows only beyond two
        // seconds.
        EXPECT_FALSE(match.WinShown()) << "2 seconds at most";
        EXPECT_EQ(match.WinTimer, 0.5f * c.frames);
    }
}

TEST_F(WinnerTest, TheLastSurvivorKilledInFlightEndsOnBotThree)
{
    Game->Combatants.ThePlayer.Health = 0.0f;
    Game->Combatants.Bot1.Health = 0.0f;
    Game->Combatants.Bot2.Health = 0.0f;
    Game->Combatants.Bot3.Health = 1.0f;
    Game->Combatants.ParkTheDead();
    // Bot 3 stands still at its start (50, 90) while a bullet of bot 1 arrives.
    FlatWorld(6);
    Game->Combatants.Bot3.PosY = Game->Combatants.Bot3.PrevY = -5.0f;
    // Direction (0, 0) keeps the bullet in place at cells (49, -4, 89), within one cell of bot 3
    // at (50, 90) and one layer above its feet. The frame kills bot 3 and all four checks hold: 4
    // x 0.25 = 1.0.
    FireBullet(49.0f, -4.0f, 89.5f, 0.0f, 0.0f, 1);
    EXPECT_EQ(PlayFrame(*Game, 0.25f).Line, "Bot3 Wins");
    EXPECT_EQ(Game->Combatants.Bot3.Health, 0.0f);
    EXPECT_EQ(Game->Combatants.WinTimer, 1.0f) << "four checks held";
}

TEST_F(WinnerTest, ParkedCombatantsAreOutOfReach)
{
    Game->Combatants.Bot1.Health = 0.0f;
    // Dead bots are moved to x -500 and a dead player to x -100; living figures stay where they
    // stand.
    Game->Combatants.ParkTheDead();
    EXPECT_EQ(Game->Combatants.Bot1.PosX, -500.0f);
    Game->Combatants.ThePlayer.Health = 0.0f;
    Game->Combatants.ParkTheDead();
    EXPECT_EQ(Game->Combatants.ThePlayer.PosX, -100.0f);
    EXPECT_EQ(Game->Combatants.Bot2.PosX, 10.0f);
}
