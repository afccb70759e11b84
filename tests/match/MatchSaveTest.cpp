// A match saved, stepped, restored and stepped again over the same frames
// reads and writes exactly what it did the first time: every frame's state
// digest, the values it drew, the banner, the pause and the world, on every
// map, through craters, deaths, pauses and the end. Network play re-runs
// frames this way whenever a guess about a guest proves wrong.
#include "MatchFixtures.h"

#include "combat/Bullet.h"
#include "combat/Craters.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "platform/Camera.h"
#include "platform/GameRandom.h"
#include "platform/SharedObjects.h"
#include "replay/StateDigest.h"
#include "world/MapRecipes.h"
#include "world/WorldSnapshot.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What one frame left, as compared.
struct Left {
    std::uint64_t State = 0;
    std::uint64_t World = 0;
    std::vector<std::int32_t> Randoms;
    std::string Line;
    bool Paused = false;
    int PausedBy = -1;
    bool Over = false;
    std::size_t Cues = 0;
    Camera View;
    bool operator==(const Left&) const = default;
};

// A random script of frames: every place played by hand some of the time
// (keys, both buttons, a pointer anywhere), a pause pressed now and then by
// one screen or another, an absence, frames of ragged lengths.
class Script {
public:
    explicit Script(unsigned seed) : Random(seed) {}

    std::vector<std::pair<FrameRead, float>> Frames(int count)
    {
        std::vector<std::pair<FrameRead, float>> frames;
        for (int i = 0; i < count; ++i) {
            FrameRead read;
            read.Humans = static_cast<std::uint8_t>(1 | (Random() % 16));
            for (int place = 0; place < ReplaySeats; ++place)
                if (read.Humans & (1u << place))
                    read.Inputs[static_cast<std::size_t>(place)] = Hands();
            const unsigned roll = Random() % 100;
            if (roll < 1) {
                sf::Event press{};
                press.type = sf::Event::KeyPressed;
                press.key.code = sf::Keyboard::P;
                read.Events.push_back(press);
            } else if (roll < 2) {
                read.PlaceEvents.push_back(ReplayEvent{ReplayPlacePause, static_cast<std::int32_t>(1 + Random() % 3)});
            } else if (roll < 3 && Random() % 3 == 0) {
                read.PlaceEvents.push_back(ReplayEvent{ReplayPlaceAway, static_cast<std::int32_t>(1 + Random() % 3)});
            }
            frames.emplace_back(read, 0.01f + static_cast<float>(Random() % 40) / 1000.0f);
        }
        return frames;
    }

private:
    ReplayInput Hands()
    {
        ReplayInput input;
        input.Keys = static_cast<std::uint8_t>(Random() % 16);
        input.Buttons = static_cast<std::uint8_t>(Random() % 4);
        input.MouseX = static_cast<std::int32_t>(Random() % 800);
        input.MouseY = static_cast<std::int32_t>(Random() % 600);
        return input;
    }

    std::mt19937 Random;
};

Left Play(Match& match, const FrameRead& read, float seconds)
{
    match.Step(read, seconds, true);
    const MatchCombatants& c = match.Combatants;
    return Left{FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer),
                WorldDigest(),
                match.Randoms,
                match.Line,
                match.Events.Paused,
                match.Events.PausedBy,
                match.Over,
                match.Cues.size(),
                SceneCamera};
}

std::vector<Left> PlayAll(Match& match, const std::vector<std::pair<FrameRead, float>>& frames)
{
    std::vector<Left> left;
    for (const auto& [read, seconds] : frames) {
        left.push_back(Play(match, read, seconds));
        if (match.Over)
            break;
    }
    return left;
}

struct MapCase {
    const char* Name;
    const MapRecipe* Recipe;
};

class MatchSaveTest : public ::testing::TestWithParam<MapCase> {
protected:
    void SetUp() override
    {
        AllocateWorldGrids();
        ASSERT_TRUE(LoadTestMap(*GetParam().Recipe));
        ClearBullets();
    }
    void TearDown() override { ClearBullets(); }
};

}  // namespace

TEST_P(MatchSaveTest, FramesRunAgainAfterARestoreDoWhatTheyDidBefore)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_TRUE(LoadTestMap(*GetParam().Recipe));
        ClearBullets();
        GameRandom.State = SeededRandomState(seed);
        Match match(GetParam().Recipe->StartX, GetParam().Recipe->StartZ);
        match.GatherCues = true;
        // Weak combatants, so that deaths and the end come within the
        // script.
        match.Combatants.ThePlayer.Health = 2.0f;
        match.Combatants.Bot1.Health = 1.0f;
        match.Combatants.Bot2.Health = 2.0f;
        match.Combatants.Bot3.Health = 3.0f;
        Script script(seed);
        PlayAll(match, script.Frames(static_cast<int>(20 * seed)));
        MatchSave save;
        match.Save(save);
        const std::vector<std::pair<FrameRead, float>> frames = script.Frames(1500);
        const std::vector<Left> first = PlayAll(match, frames);
        // Part of the way, put back, and again: the second restore must
        // undo what the part did, from a save taken only once.
        match.Restore(save);
        PlayAll(match, {frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(first.size() / 2)});
        match.Restore(save);
        const std::vector<Left> again = PlayAll(match, frames);
        ASSERT_EQ(again.size(), first.size());
        for (std::size_t frame = 0; frame < first.size(); ++frame)
            ASSERT_TRUE(again[frame] == first[frame]) << "frame " << frame << " of " << first.size();
        // What the script went through, so that the comparison meant it.
        int strikes = 0;
        int paused = 0;
        int drew = 0;
        for (const Left& left : first) {
            paused += left.Paused;
            drew += !left.Randoms.empty();
            strikes += left.Cues > 0;
        }
        EXPECT_GT(paused, 0);
        EXPECT_GT(drew, 0) << "bots fired";
        EXPECT_GT(strikes, 0) << "sounds asked for";
        EXPECT_NE(first.front().World, first.back().World) << "craters";
        const MatchCombatants& c = match.Combatants;
        const int dead = (c.ThePlayer.Health <= 0.0f) + (c.Bot1.Health <= 0.0f) + (c.Bot2.Health <= 0.0f) +
                         (c.Bot3.Health <= 0.0f);
        EXPECT_GT(dead, 0) << "a death";
    }
}

// The save holds the world, the bullets, the random sequence and the
// camera, which live outside the match object: each is put back.
TEST_P(MatchSaveTest, ARestoreBringsBackEverySharedObject)
{
    Match match(GetParam().Recipe->StartX, GetParam().Recipe->StartZ);
    FireBullet(10.0f, 0.0f, 10.0f, 1.0f, 0.0f, 2);
    MatchSave save;
    match.Save(save);
    const std::uint64_t world = WorldDigest();
    const std::uint64_t bullets = BulletsDigest();
    const RandomState random = GameRandom.State;
    const Camera view = SceneCamera;

    int top = 0;
    while (top < WorldLayers - 1 && BlockGrid[50][top][50] == 0)
        ++top;
    BlowCrater(50, top, 50, 10.0f);
    FireBullet(20.0f, 0.0f, 20.0f, 0.0f, 1.0f, 1);
    GameRand();
    SceneCamera.FocusX += 3.0f;
    match.Combatants.ThePlayer.Health = 1.0f;
    match.Line = "changed";
    ASSERT_NE(WorldDigest(), world);

    match.Restore(save);
    EXPECT_EQ(WorldDigest(), world);
    EXPECT_EQ(BulletsDigest(), bullets);
    EXPECT_EQ(GameRandom.State, random);
    EXPECT_EQ(SceneCamera, view);
    EXPECT_EQ(match.Combatants.ThePlayer.Health, StartHealth);
    EXPECT_EQ(match.Line, "");
}

INSTANTIATE_TEST_SUITE_P(EveryMap, MatchSaveTest,
                         ::testing::Values(MapCase{"canyon", &CanyonRecipe}, MapCase{"ice", &IceRecipe},
                                           MapCase{"island", &IslandRecipe}),
                         [](const ::testing::TestParamInfo<MapCase>& param) { return std::string(param.param.Name); });
