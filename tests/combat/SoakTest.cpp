// Whole matches of simulation on generated terrain with ragged frame times:
// nothing may become NaN or infinite, nothing may crash, and every match must
// end. BRIMOLUND_SOAK_MATCHES sets the number of matches of each run (by
// default 30 with the player, 100 of the bots alone).
#include "CombatFixture.h"
#include "platform/GameRandom.h"

#include "combat/Figure.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"
#include "world/DerivedMaps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double SimulatedSecondsLimit = 4.0 * 3600.0;  // a match that lasts longer has stalled

// Rolling hills between layers 2 and 12, with a few walls and pits.
void GenerateTerrain(std::mt19937& random)
{
    std::uniform_real_distribution<float> phase(0.0f, 6.28f);
    std::uniform_real_distribution<float> scale(0.05f, 0.2f);
    const float p1 = phase(random);
    const float p2 = phase(random);
    const float s1 = scale(random);
    const float s2 = scale(random);
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z) {
            const float height = 7.0f + 3.0f * std::sin(s1 * static_cast<float>(x) + p1) +
                                 2.0f * std::cos(s2 * static_cast<float>(z) + p2);
            SetColumn(x, z, static_cast<int>(height));
        }
    std::uniform_int_distribution<int> cell(0, 99);
    for (int feature = 0; feature < 12; ++feature) {
        const int x = cell(random);
        const int z = cell(random);
        for (int i = 0; i < 15; ++i) {
            if (feature % 2 == 0)
                SetColumn(std::min(x + i, 99), z, 0);            // a wall along x
            else
                SetColumn(x, std::min(z + i, 99), WorldLayers);  // a trench along z
        }
    }
}

// Frame times of a busy machine: one in twenty frames is a stall of 1 s to
// longestStall.
float FrameSeconds(std::mt19937& random, float longestStall)
{
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 2)
        return 0.0f;
    if (kind < 80)
        return std::uniform_real_distribution<float>(0.002f, 0.05f)(random);
    if (kind < 95)
        return std::uniform_real_distribution<float>(0.05f, 0.5f)(random);
    return std::uniform_real_distribution<float>(1.0f, longestStall)(random);
}

// A player that wanders, shoots and blasts at random; now and then the
// pointer rests on the window centre.
void ScriptInput(std::mt19937& random)
{
    std::uniform_int_distribution<int> coin(0, 9);
    if (coin(random) != 0)
        return;  // hold the input for a while
    GameInput->SetKey(sf::Keyboard::W, coin(random) < 3);
    GameInput->SetKey(sf::Keyboard::A, coin(random) < 3);
    GameInput->SetKey(sf::Keyboard::S, coin(random) < 3);
    GameInput->SetKey(sf::Keyboard::D, coin(random) < 3);
    GameInput->SetMouseButton(sf::Mouse::Left, coin(random) < 5);
    GameInput->SetMouseButton(sf::Mouse::Right, coin(random) < 2);
    if (coin(random) < 2)
        GameInput->SetMousePosition(400, 300);
    else
        GameInput->SetMousePosition(std::uniform_int_distribution<int>(0, 799)(random),
                                    std::uniform_int_distribution<int>(0, 599)(random));
}

template <class Combatant>
void CheckCombatant(std::ostringstream& faults, const char* name, const Combatant& c)
{
    for (float value : {c.PosX, c.PosY, c.PosZ, c.PrevX, c.PrevY, c.PrevZ, c.BlastTimer, c.ShotTimer, c.Health})
        if (!Finite(value))
            faults << name << " has a value " << value << "; ";
    if (c.Health > 0.0f && (c.PrevX < 0.0f || c.PrevX > 99.0f || c.PrevZ < 0.0f || c.PrevZ > 99.0f))
        faults << name << " was accepted outside the world; ";
    if (c.Health > 0.0f && (c.PrevY < -13.0f || c.PrevY > 1.0f))
        faults << name << " stands at height " << c.PrevY << "; ";
}

std::string Faults(const MatchCombatants& match)
{
    std::ostringstream faults;
    CheckCombatant(faults, "the player", match.ThePlayer);
    CheckCombatant(faults, "bot 1", match.Bot1);
    CheckCombatant(faults, "bot 2", match.Bot2);
    CheckCombatant(faults, "bot 3", match.Bot3);
    if (!Finite(match.WinTimer))
        faults << "WinTimer " << match.WinTimer << "; ";
    for (const Bullet* bullet : BulletList) {
        for (float value : {bullet->PosX, bullet->PosY, bullet->PosZ, bullet->DirX, bullet->DirZ})
            if (!Finite(value))
                faults << "a bullet has a value " << value << "; ";
        if (std::fabs(bullet->DirX * bullet->DirX + bullet->DirZ * bullet->DirZ - 1.0f) > 1e-3f)
            faults << "a bullet's direction is not a unit vector; ";
    }
    if (!Finite(SceneCamera.FocusX) || !Finite(SceneCamera.FocusZ))
        faults << "the camera focus is undefined; ";
    return faults.str();
}

std::string Describe(const MatchCombatants& match)
{
    std::ostringstream text;
    auto one = [&](const char* name, float x, float y, float z, float health) {
        text << name << " (" << x << ", " << y << ", " << z << ") health " << health << "; ";
    };
    one("player", match.ThePlayer.PosX, match.ThePlayer.PosY, match.ThePlayer.PosZ, match.ThePlayer.Health);
    one("bot 1", match.Bot1.PosX, match.Bot1.PosY, match.Bot1.PosZ, match.Bot1.Health);
    one("bot 2", match.Bot2.PosX, match.Bot2.PosY, match.Bot2.PosZ, match.Bot2.Health);
    one("bot 3", match.Bot3.PosX, match.Bot3.PosY, match.Bot3.PosZ, match.Bot3.Health);
    text << BulletList.size() << " bullets";
    return text.str();
}

std::vector<std::uint8_t> MapSnapshot(WorldGrid<std::uint8_t> map)
{
    return std::vector<std::uint8_t>(&map[0][0][0], &map[0][0][0] + WorldCells);
}

int SoakMatches(int unlessSet)
{
    const char* text = std::getenv("BRIMOLUND_SOAK_MATCHES");
    return text ? std::atoi(text) : unlessSet;
}

struct SoakMatch {
    bool Scripted = false;    // the player wanders and fights; else it stands still
    bool PlayerDead = false;  // from the start: the bots fight it out alone
    float Start = 50.0f;      // the match's start point, x and z
    float LongestStall = 8.0f;
};

// One match on freshly generated terrain, played to its end; fails when a
// value turns undefined or the match outlasts SimulatedSecondsLimit.
void PlayMatch(std::mt19937& random, const SoakMatch& how, long& frames)
{
    GenerateTerrain(random);
    UpdateExposure();  // as the match start does
    UpdateShadows();
    GameInput->ReleaseAll();
    GameInput->SetMousePosition(400, 300);
    // Bullets in flight carry over from the previous match, as in the game.
    Match game(how.Start, how.Start);
    MatchCombatants& match = game.Combatants;
    if (how.PlayerDead)
        match.ThePlayer.Health = 0.0f;
    double simulated = 0.0;
    std::string failure;
    // The match's own loop, fed ragged frames; it ends when the match does.
    SimulateMatchFrames(
        game,
        [&](FrameRead&) {
            if (how.Scripted)
                ScriptInput(random);
            return FrameSeconds(random, how.LongestStall);
        },
        {[&](const FrameDone& done) {
            simulated += done.FrameSeconds;
            ++frames;
            const std::string faults = Faults(match);
            if (!faults.empty())
                failure = faults + "after " + std::to_string(simulated) + " s";
            else if (simulated >= SimulatedSecondsLimit)
                failure = "the match stalled: " + Describe(match);
            return failure.empty();
        }});
    ASSERT_TRUE(failure.empty()) << failure;
    if (std::getenv("BRIMOLUND_SOAK_VERBOSE"))
        std::printf("%.1f s of play, winner line after %s\n", simulated,
                    match.ThePlayer.Health > 0.0f ? "the player's win" : "a bot's win");
    // The craters kept the derived maps what the whole passes make of the
    // terrain they left.
    const std::vector<std::uint8_t> exposure = MapSnapshot(ExposureGrid);
    const std::vector<std::uint8_t> shadow = MapSnapshot(ShadowGrid);
    UpdateExposure();
    UpdateShadows();
    EXPECT_TRUE(exposure == MapSnapshot(ExposureGrid));
    EXPECT_TRUE(shadow == MapSnapshot(ShadowGrid));
}

}  // namespace

class SoakTest : public CombatTest {};

TEST_F(SoakTest, MatchesOfRaggedFramesStayFiniteAndEnd)
{
    std::mt19937 random(20261216);
    // The bots' aim draws on rand; start it where an unseeded program does,
    // whatever the tests before this one in the same process drew.
    GameRandom.State = SeededRandomState(1);
    const int matches = SoakMatches(30);
    long frames = 0;
    for (int matchIndex = 0; matchIndex < matches; ++matchIndex) {
        SCOPED_TRACE("match " + std::to_string(matchIndex));
        SoakMatch how;
        how.Scripted = matchIndex % 2 == 1;
        // Every map starts at (50, 50); other starts put bots outside the world.
        how.Start = matchIndex % 4 == 3 ? 85.0f : 50.0f;
        PlayMatch(random, how, frames);
        if (HasFatalFailure())
            return;
    }
    RecordProperty("frames", static_cast<int>(frames));
}

// The bots alone, the player dead from the start, on a machine whose frames
// now and then stall for up to 5 seconds: nobody else can end a standoff
// between them, and every match must still end. (Bots that froze on one
// spot stalled about one match in fifty of these; 100 of them take about
// two seconds.)
TEST_F(SoakTest, BotsAloneEndEveryMatchThroughStalls)
{
    std::mt19937 random(20261217);
    GameRandom.State = SeededRandomState(1);
    const int matches = SoakMatches(100);
    long frames = 0;
    for (int matchIndex = 0; matchIndex < matches; ++matchIndex) {
        SCOPED_TRACE("match " + std::to_string(matchIndex));
        SoakMatch how;
        how.PlayerDead = true;
        how.Start = matchIndex % 4 == 3 ? 85.0f : 50.0f;
        how.LongestStall = 5.0f;
        PlayMatch(random, how, frames);
        if (HasFatalFailure())
            return;
    }
    RecordProperty("frames", static_cast<int>(frames));
}

TEST_F(SoakTest, EnormousFramesStayFinite)
{
    FlatWorld(6);
    for (float frameSeconds : {60.0f, 3600.0f, 1e6f, 1e12f, 1e30f}) {
        SCOPED_TRACE(frameSeconds);
        Match game(50.0f, 50.0f);
        MatchCombatants& match = game.Combatants;
        GameInput->SetKey(sf::Keyboard::W, true);
        GameInput->SetMouseButton(sf::Mouse::Left, true);
        GameInput->SetMouseButton(sf::Mouse::Right, true);
        GameInput->SetMousePosition(700, 100);
        int frame = 0;
        SimulateMatchFrames(
            game, [&frame, frameSeconds](FrameRead&) { return frame++ < 6 ? frameSeconds : -1.0f; },
            {[&match](const FrameDone&) {
                const std::string faults = Faults(match);
                EXPECT_TRUE(faults.empty()) << faults;
                // Between updates the positions may lie far outside the
                // world; the figures' shadow walk must stay inside the grid
                // all the same.
                FigureShadowed(match.ThePlayer.PosX, match.ThePlayer.PosY, match.ThePlayer.PosZ);
                FigureShadowed(match.Bot1.PosX, match.Bot1.PosY, match.Bot1.PosZ);
                return faults.empty();
            }});
        ClearBullets();
    }
}
