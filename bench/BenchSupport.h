// Shared by the benchmark programs: the maps they go through, by name, and
// the machine's load, printed beside the figures so that a run on a busy
// machine shows as one.
#pragma once

#include "world/MapRecipes.h"

#include <fstream>
#include <string>

struct NamedMap {
    const char* Name;
    const MapRecipe* Recipe;
};

inline constexpr NamedMap BenchMaps[] = {{"canyon", &CanyonRecipe}, {"ice", &IceRecipe}, {"island", &IslandRecipe}};

// The one-minute load average, or "unknown".
inline std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "unknown" : one;
}
