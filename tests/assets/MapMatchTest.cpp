// Each map plays: with the player standing idle at the start, the three bots
// find each other and their fire, and the match comes to an end, for several
// sequences of rand(). A map whose walls the bots cannot cross (cliffs of
// three layers or more between the starts) leaves some of them stuck for good.
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"
#include "platform/GameRandom.h"
#include "support/TestSupport.h"
#include "world/DerivedMaps.h"
#include "world/MapRecipes.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct MapCase {
    const char* Name;
    const MapRecipe* Recipe;
};

void PrintTo(const MapCase& map, std::ostream* out) { *out << map.Name; }

class MapMatch : public testing::TestWithParam<MapCase> {};

TEST_P(MapMatch, EndsWithinTwoMinutesWithAnIdlePlayer)
{
    constexpr float FrameSeconds = 1.0f / 30.0f;
    constexpr float Limit = 120.0f;
    AllocateWorldGrids();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        GameRandom.State = SeededRandomState(seed);
        ApplyRecipe(*GetParam().Recipe);
        Match match(GetParam().Recipe->StartX, GetParam().Recipe->StartZ);
        const MatchCombatants& combatants = match.Combatants;
        float played = 0.0f;
        const MatchFramesResult result = SimulateMatchFrames(match, [&played](FrameRead&) {
            if (played >= Limit)
                return -1.0f;
            played += FrameSeconds;
            return FrameSeconds;
        });
        EXPECT_GE(result.Winner, 0) << "seed " << seed << ": health after " << Limit << " s: player "
                          << combatants.ThePlayer.Health << ", bots " << combatants.Bot1.Health << " "
                          << combatants.Bot2.Health << " " << combatants.Bot3.Health;
    }
    GameRandom.State = SeededRandomState(1);
}

INSTANTIATE_TEST_SUITE_P(Maps, MapMatch,
                         testing::Values(MapCase{"canyon", &CanyonRecipe}, MapCase{"ice", &IceRecipe},
                                         MapCase{"island", &IslandRecipe}),
                         [](const testing::TestParamInfo<MapCase>& param) { return std::string(param.param.Name); });

}  // namespace
