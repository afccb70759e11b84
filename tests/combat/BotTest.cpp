#include "CombatFixture.h"

#include "combat/Bot.h"
#include "combat/Figure.h"
#include "combat/Heading.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"
#include "platform/GameRandom.h"

#include <SFML/System/Vector2.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

class BotTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        FlatWorld(6);
    }
};

// Far corners for the combatants a case does not use.
constexpr float FarX = 0.0f;
constexpr float FarZ = 0.0f;

TEST_F(BotTest, StartsWithItsStatusLineBelowThePlayers)
{
    for (int number = 1; number <= 3; ++number) {
        Bot bot(90.0f, 1.0f, 50.0f, number);
        EXPECT_EQ(bot.HudLine.getString().toAnsiString(), "Bot" + std::to_string(number) + ": 40");
        EXPECT_EQ(bot.HudLine.getPosition(), sf::Vector2f(0.0f, 50.0f * static_cast<float>(number)));
        EXPECT_EQ(bot.HudLine.getCharacterSize(), 35u);
        EXPECT_EQ(bot.Health, 40.0f);
        EXPECT_EQ(bot.Number, number);
    }
    Bot bot(90.0f, 1.0f, 50.0f, 2);
    bot.Health = 12.0f;
    bot.Update(0.1f, 50.0f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_EQ(bot.HudLine.getString().toAnsiString(), "Bot2: 12");
}

TEST_F(BotTest, TiesGoToOtherAThenStayWithTheEarlierChoice)
{
    Bot bot(50.0f, -5.0f, 50.0f, 1);
    // Player and other A both 10 away: other A.
    TargetPoint target = bot.ChooseTarget(60.0f, 50.0f, 50.0f, 60.0f, 90.0f, 90.0f);
    EXPECT_EQ(target.X, 50.0f);
    EXPECT_EQ(target.Z, 60.0f);
    // Player and other B both 10 away, other A farther: the player.
    target = bot.ChooseTarget(60.0f, 50.0f, 80.0f, 80.0f, 40.0f, 50.0f);
    EXPECT_EQ(target.X, 60.0f);
    EXPECT_EQ(target.Z, 50.0f);
    // Other B strictly nearest.
    target = bot.ChooseTarget(60.0f, 50.0f, 80.0f, 80.0f, 45.0f, 50.0f);
    EXPECT_EQ(target.X, 45.0f);
    // Other A nearer than the player, other B tied with other A: other A.
    target = bot.ChooseTarget(70.0f, 50.0f, 50.0f, 45.0f, 55.0f, 50.0f);
    EXPECT_EQ(target.X, 50.0f);
    EXPECT_EQ(target.Z, 45.0f);
}

TEST_F(BotTest, RetreatsAtExactlyTenWithoutBlasting)
{
    Bot bot(50.0f, 1.0f, 50.0f, 1);
    bot.BlastTimer = 6.0f;
    bot.Update(0.5f, 60.0f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_NEAR(bot.PosX, 47.0f, 1e-2f) << "3 units away from the target";
    EXPECT_NEAR(bot.PosZ, 50.0f, 1e-2f);
    EXPECT_EQ(Explosion2Sound.PlayRequests(), 0);
    EXPECT_EQ(bot.BlastTimer, 6.5f);
}

TEST_F(BotTest, ApproachesAtTenAndAHalfAndBlastsWhenDue)
{
    Bot bot(50.0f, 1.0f, 50.0f, 1);
    bot.BlastTimer = 5.0f;
    bot.Update(0.25f, 60.5f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_NEAR(bot.PosX, 51.5f, 1e-2f);
    EXPECT_EQ(Explosion2Sound.PlayRequests(), 0) << "5 is not greater than 5";

    bot = Bot(50.0f, 1.0f, 50.0f, 1);
    bot.BlastTimer = 5.01f;
    bot.Update(0.25f, 60.5f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_NEAR(bot.PosX, 51.5f, 1e-2f);
    EXPECT_EQ(Explosion2Sound.PlayRequests(), 1);
    EXPECT_EQ(bot.BlastTimer, 0.25f);
    EXPECT_EQ(BlockGrid[51][9][50], 0) << "the bowl under the position just reached";

    Explosion2Sound.ResetRequests();
    bot = Bot(50.0f, 1.0f, 50.0f, 1);
    bot.BlastTimer = 9.0f;
    bot.Update(0.25f, 59.5f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_NEAR(bot.PosX, 48.5f, 1e-2f) << "9.5 away: retreats";
    EXPECT_EQ(Explosion2Sound.PlayRequests(), 0);
}

TEST_F(BotTest, FiresOnlyWhileNearerThanTwenty)
{
    Bot bot(50.0f, 1.0f, 50.0f, 3);
    bot.ShotTimer = 1.0f;
    bot.Update(0.0f, 70.0f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_TRUE(BulletList.empty()) << "exactly 20 away";
    EXPECT_EQ(ShootSound.PlayRequests(), 0);

    bot.Update(0.0f, 69.5f, 50.0f, FarX, FarZ, FarX, FarZ);
    ASSERT_EQ(BulletList.size(), 1u);
    EXPECT_EQ(ShootSound.PlayRequests(), 1);
    EXPECT_EQ(bot.ShotTimer, 0.0f);
    const Bullet& bullet = *BulletList.front();
    EXPECT_EQ(bullet.Owner, 3);
    EXPECT_EQ(bullet.PosX, 50.0f);
    EXPECT_EQ(bullet.PosY, -4.0f) << "one unit above the feet";
    // Within the spread of -10..+9 degrees (and the 3.14 error) of +x.
    EXPECT_GT(bullet.DirX, std::cos(10.5f * 3.14159265f / 180.0f));
    EXPECT_NEAR(bullet.DirX * bullet.DirX + bullet.DirZ * bullet.DirZ, 1.0f, 1e-5f);
}

// With frames of real length the bot's step moves it between choosing its
// target and deciding to fire: the distance that counts is the one after the
// step, in both directions.
TEST_F(BotTest, FiresByItsDistanceAfterTheStep)
{
    const struct {
        const char* Name;
        float TargetX;
        float Seconds;
        bool Fires;
    } cases[] = {
        // 20.3 away, 0.6 nearer after a tenth of a second: 19.7.
        {"approaches from 20.3 to within 20", 70.3f, 0.1f, true},
        // 9 away, backs off 12 in two seconds: 21.
        {"backs off from 9 to beyond 20", 59.0f, 2.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearBullets();
        ShootSound.ResetRequests();
        Bot bot(50.0f, 1.0f, 50.0f, 1);
        bot.ShotTimer = 1.0f;
        bot.Update(c.Seconds, c.TargetX, 50.0f, FarX, FarZ, FarX, FarZ);
        EXPECT_EQ(BulletList.size(), c.Fires ? 1u : 0u);
        EXPECT_EQ(ShootSound.PlayRequests(), c.Fires ? 1 : 0);
        if (c.Fires && !BulletList.empty()) {
            EXPECT_NEAR(bot.PosX, 50.6f, 1e-2f);
            EXPECT_EQ(BulletList.front()->PosX, bot.PosX) << "fired from where the step ended";
        }
    }
}

TEST_F(BotTest, ChoosesItsTargetFromWhereItStoodAtTheStart)
{
    // The last update stepped from (45, 50) into a wall at (50, 50): this one
    // starts there and takes the step back (FollowTerrain). From (50, 50) the
    // player at (62, 50), 12 away, is nearer than other A at (45, 38), 13
    // away; from (45, 50) other A would be (12 against 17).
    SetColumn(50, 50, 0);
    Bot bot(50.0f, 1.0f, 50.0f, 1);
    bot.PrevX = 45.0f;
    bot.PrevZ = 50.0f;
    bot.PrevY = GroundHeight(45.0f, 50.0f);
    bot.Update(0.5f, 62.0f, 50.0f, 45.0f, 38.0f, FarX, FarZ);
    // Back at (45, 50), then 3 units towards the player along +x.
    // (Headings take pi as 3.14, hence the hundredth.)
    EXPECT_NEAR(bot.PosX, 48.0f, 1e-2f);
    EXPECT_NEAR(bot.PosZ, 50.0f, 1e-2f);
}

TEST_F(BotTest, SpreadCoversTwentyWholeDegrees)
{
    float smallest = 10.0f;
    float largest = -10.0f;
    for (int shot = 0; shot < 400; ++shot) {
        ClearBullets();
        Bot bot(50.0f, 1.0f, 50.0f, 1);
        bot.ShotTimer = 1.0f;
        bot.Update(0.0f, 50.0f, 60.0f, FarX, FarZ, FarX, FarZ);  // target straight +z
        ASSERT_EQ(BulletList.size(), 1u);
        const float degrees = std::atan2(BulletList.front()->DirX, BulletList.front()->DirZ) * 180.0f / 3.14159265f;
        smallest = std::min(smallest, degrees);
        largest = std::max(largest, degrees);
    }
    // Offsets -10..+9 from the line, each scaled by 3.14 / pi.
    EXPECT_NEAR(smallest, -10.0f * 3.14f / 3.14159265f, 0.1f);
    EXPECT_NEAR(largest, 9.0f * 3.14f / 3.14159265f, 0.1f);
}

// A bot exactly on its target has no line to it: it backs away along a
// heading of its own, a whole step, without blasting, and fires at the
// target from where the step ended. Each bot's heading is its own, so bots
// on one spot part in different directions.
TEST_F(BotTest, StandingOnTheTargetStepsAwayAlongItsOwnHeading)
{
    float endX[3] = {};
    float endZ[3] = {};
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        ClearBullets();
        ShootSound.ResetRequests();
        Bot bot(50.0f, 1.0f, 50.0f, number);
        bot.ShotTimer = 1.0f;
        bot.BlastTimer = 9.0f;
        // Recorded matches replay the rand sequence: the step draws nothing,
        // the shot's spread one value.
        GameRandom.State = SeededRandomState(5);
        RandomState oneDrawOn = SeededRandomState(5);
        NextRandom(oneDrawOn);
        bot.Update(0.5f, 50.0f, 50.0f, FarX, FarZ, FarX, FarZ);
        EXPECT_EQ(GameRandom.State, oneDrawOn) << "one draw in the update";
        EXPECT_NEAR(PlanarDistance(bot.PosX, bot.PosZ, 50.0f, 50.0f), 3.0f, 1e-4f) << "a whole step";
        EXPECT_EQ(Explosion2Sound.PlayRequests(), 0) << "retreats: no blast";
        EXPECT_EQ(bot.BlastTimer, 9.5f);
        ASSERT_EQ(BulletList.size(), 1u);
        EXPECT_EQ(ShootSound.PlayRequests(), 1);
        EXPECT_EQ(bot.ShotTimer, 0.5f);
        const Bullet& bullet = *BulletList.front();
        EXPECT_EQ(bullet.PosX, bot.PosX) << "fired from where the step ended";
        EXPECT_EQ(bullet.PosZ, bot.PosZ);
        // Towards the spot, within the spread (10 degrees and the 3.14 error).
        const float towardsX = (50.0f - bot.PosX) / 3.0f;
        const float towardsZ = (50.0f - bot.PosZ) / 3.0f;
        EXPECT_GT(bullet.DirX * towardsX + bullet.DirZ * towardsZ, std::cos(10.5f * 3.14159265f / 180.0f));
        EXPECT_NEAR(bullet.DirX * bullet.DirX + bullet.DirZ * bullet.DirZ, 1.0f, 1e-5f);
        endX[number - 1] = bot.PosX;
        endZ[number - 1] = bot.PosZ;
    }
    EXPECT_GT(PlanarDistance(endX[0], endZ[0], endX[1], endZ[1]), 3.0f) << "bots 1 and 2 part";
    EXPECT_GT(PlanarDistance(endX[0], endZ[0], endX[2], endZ[2]), 3.0f) << "bots 1 and 3 part";
    EXPECT_GT(PlanarDistance(endX[1], endZ[1], endX[2], endZ[2]), 3.0f) << "bots 2 and 3 part";
}

TEST_F(BotTest, StandingOnTheTargetInAFrameOfNoTimeStaysAndHoldsFire)
{
    Bot bot(50.0f, 1.0f, 50.0f, 1);
    bot.ShotTimer = 1.0f;
    bot.Update(0.0f, 50.0f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_EQ(bot.PosX, 50.0f);
    EXPECT_EQ(bot.PosZ, 50.0f);
    EXPECT_TRUE(BulletList.empty()) << "no line to aim along";
    EXPECT_EQ(bot.ShotTimer, 1.0f);
    // Its target moves on: it fires at once.
    bot.Update(0.0f, 55.0f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_EQ(BulletList.size(), 1u);
}

TEST_F(BotTest, AStepOntoTheTargetStaysFinite)
{
    // 12 units away, one approach step of 6 * 2 = 12 lands on (or next to) it.
    Bot bot(50.0f, 1.0f, 50.0f, 1);
    bot.ShotTimer = 1.0f;
    bot.Update(2.0f, 50.0f, 62.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_TRUE(Finite(bot.PosX));
    EXPECT_TRUE(Finite(bot.PosZ));
    for (const Bullet* bullet : BulletList) {
        EXPECT_TRUE(Finite(bullet->DirX));
        EXPECT_TRUE(Finite(bullet->DirZ));
    }
}

TEST_F(BotTest, DeadBotDoesNothing)
{
    Bot bot(50.0f, 1.0f, 50.0f, 2);
    bot.Health = 0.0f;
    bot.ShotTimer = 1.0f;
    bot.Update(0.5f, 55.0f, 50.0f, FarX, FarZ, FarX, FarZ);
    EXPECT_EQ(bot.PosX, 50.0f);
    EXPECT_EQ(bot.PosY, 1.0f);
    EXPECT_EQ(bot.ShotTimer, 1.0f);
    EXPECT_TRUE(BulletList.empty());
    EXPECT_EQ(bot.HudLine.getString().toAnsiString(), "Bot2: 40") << "keeps its last text";
    EXPECT_TRUE(ParkIfDead(bot, BotParkingX));
    EXPECT_EQ(bot.PosX, -500.0f);
}

TEST_F(BotTest, BotTwoSeesWhereBotOneMovedInTheSameFrame)
{
    MatchCombatants match(50.0f, 50.0f);
    match.ThePlayer.PosX = 60.5f;  // 10.5 from bot 2
    match.ThePlayer.PosZ = 50.0f;
    match.ThePlayer.PrevX = 60.5f;
    match.ThePlayer.PrevZ = 50.0f;
    match.Bot2.PosX = match.Bot2.PrevX = 50.0f;
    match.Bot2.PosZ = match.Bot2.PrevZ = 50.0f;
    match.Bot1.PosX = match.Bot1.PrevX = 50.0f;  // 12 from bot 2, walks 3 towards it
    match.Bot1.PosZ = match.Bot1.PrevZ = 62.0f;
    match.Bot3.PosX = match.Bot3.PrevX = 5.0f;
    match.Bot3.PosZ = match.Bot3.PrevZ = 95.0f;
    match.Update(0.5f);
    EXPECT_NEAR(match.Bot1.PosZ, 59.0f, 1e-2f);
    // Bot 1, now 9 away, is nearer than the player (10.5): bot 2 backs away
    // from it along -z instead of walking towards the player along +x.
    EXPECT_NEAR(match.Bot2.PosX, 50.0f, 1e-2f);
    EXPECT_NEAR(match.Bot2.PosZ, 47.0f, 1e-2f);
}

namespace {

Bot& BotNumbered(MatchCombatants& match, int number)
{
    return number == 1 ? match.Bot1 : number == 2 ? match.Bot2 : match.Bot3;
}

// Puts the bot on (x, z) as a finished update leaves it: position accepted.
void PlaceBot(Bot& bot, float x, float z)
{
    bot.PosX = bot.PrevX = x;
    bot.PosZ = bot.PrevZ = z;
    bot.PosY = bot.PrevY = GroundHeight(x, z);
}

}  // namespace

// Bots that end up on one spot, as two bots pressed into a world corner can,
// with the player dead and every other bot too, so that nobody else can
// separate them: they must stand apart and have fired within 3 seconds of
// tenth-second frames. In the middle of the world, in its corners (where
// clamping undoes any step out of the world) and on an edge. (That such
// matches end is SoakTest's to show.)
TEST_F(BotTest, BotsOnOneSpotPartFireAndFinishTheMatch)
{
    const struct {
        const char* Name;
        std::vector<int> OnTheSpot;  // bot numbers; the others are dead
    } groups[] = {
        {"bots 1 and 2", {1, 2}},
        {"bots 1 and 3", {1, 3}},
        {"bots 2 and 3", {2, 3}},
        {"all three", {1, 2, 3}},
    };
    const sf::Vector2f spots[] = {{50.0f, 50.0f}, {0.0f, 0.0f}, {99.0f, 0.0f}, {0.0f, 99.0f},
                                  {99.0f, 99.0f}, {99.0f, 37.0f}};
    for (const auto& group : groups)
        for (const sf::Vector2f spot : spots) {
            SCOPED_TRACE(std::string(group.Name) + " at (" + std::to_string(spot.x) + ", " +
                         std::to_string(spot.y) + ")");
            ClearBullets();
            FlatWorld(6);
            Match game(50.0f, 50.0f);
            MatchCombatants& match = game.Combatants;
            match.ThePlayer.Health = 0.0f;
            for (int number = 1; number <= 3; ++number)
                BotNumbered(match, number).Health = 0.0f;
            for (const int number : group.OnTheSpot) {
                Bot& bot = BotNumbered(match, number);
                bot.Health = StartHealth;
                PlaceBot(bot, spot.x, spot.y);
            }
            std::vector<bool> fired(4, false);
            std::vector<float> timers(4, 0.0f);
            int frame = 0;
            SimulateMatchFrames(
                game,
                [&](FrameRead&) {
                    for (const int number : group.OnTheSpot)
                        timers[number] = BotNumbered(match, number).ShotTimer;
                    return frame++ < 30 ? 0.1f : -1.0f;
                },
                {[&](const FrameDone&) {
                    for (const int number : group.OnTheSpot)
                        fired[number] = fired[number] || BotNumbered(match, number).ShotTimer < timers[number];
                    return true;
                }});
            for (const int number : group.OnTheSpot) {
                const Bot& bot = BotNumbered(match, number);
                EXPECT_TRUE(fired[number]) << "bot " << number << " has not fired";
                EXPECT_TRUE(Finite(bot.PosX) && Finite(bot.PosZ)) << "bot " << number;
                for (const int other : group.OnTheSpot)
                    if (other > number) {
                        const Bot& second = BotNumbered(match, other);
                        EXPECT_GE(PlanarDistance(bot.PosX, bot.PosZ, second.PosX, second.PosZ), 1.0f)
                            << "bots " << number << " and " << other << " still together";
                    }
            }
            for (const Bullet* bullet : BulletList)
                EXPECT_NEAR(bullet->DirX * bullet->DirX + bullet->DirZ * bullet->DirZ, 1.0f, 1e-5f);
        }
}
