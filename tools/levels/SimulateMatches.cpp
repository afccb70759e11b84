// Plays matches on each map without a window, the player standing idle at
// the start, to see that the bots find each other and a match comes to an
// end: prints, per map and per seed of rand(), the seconds of play until the
// match is over (or that it was not over after the limit) and who won.
// Run in the data directory. Usage: simulate_matches [seeds] [limit seconds]
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"
#include "platform/GameRandom.h"
#include "world/DerivedMaps.h"
#include "world/MapRecipes.h"
#include "world/WorldGrids.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 3;
    const float limit = argc > 2 ? std::strtof(argv[2], nullptr) : 300.0f;
    constexpr float FrameSeconds = 1.0f / 30.0f;
    struct Map {
        const char* Name;
        const MapRecipe* Recipe;
    };
    const Map maps[] = {{"canyon", &CanyonRecipe}, {"ice", &IceRecipe}, {"island", &IslandRecipe}};
    AllocateWorldGrids();
    for (const Map& map : maps)
        for (int seed = 1; seed <= seeds; ++seed) {
            GameRandom.State = SeededRandomState(static_cast<std::uint32_t>(seed));
            ApplyRecipe(*map.Recipe);
            Match match(map.Recipe->StartX, map.Recipe->StartZ);
            const MatchCombatants& combatants = match.Combatants;
            std::string line;
            float played = 0.0f;
            const MatchFramesResult result = SimulateMatchFrames(
                match,
                [&played, limit](FrameRead&) {
                    if (played >= limit)
                        return -1.0f;
                    played += FrameSeconds;
                    return FrameSeconds;
                },
                {[&line](const FrameDone& done) {
                    line = done.Line;
                    return true;
                }});
            const bool over = result.Winner >= 0;
            std::cout << map.Name << " seed " << seed << ": "
                      << (over ? "over after " + std::to_string(static_cast<int>(played)) + " s, " + line
                               : "not over after " + std::to_string(static_cast<int>(limit)) + " s")
                      << " (health: player " << combatants.ThePlayer.Health << ", bots " << combatants.Bot1.Health
                      << " " << combatants.Bot2.Health << " " << combatants.Bot3.Health << ")" << std::endl;
        }
    return 0;
}
