#include "combat/Craters.h"

#include "world/DerivedMaps.h"
#include "world/TerrainEdits.h"

namespace {
constexpr float CentreLimit = 1000.0f;
}

int CraterCentreIndex(float coordinate)
{
    if (coordinate < -CentreLimit)
        coordinate = -CentreLimit;
    if (coordinate > CentreLimit)
        coordinate = CentreLimit;
    return static_cast<int>(coordinate);
}

void BlowCrater(int x, int layer, int z, float radius)
{
    // The maps are up to date before every crater of a match (the match start
    // derives them, and each crater brings them up to date again), which is
    // what the incremental update needs to equal the whole passes.
    UpdateDerivedMaps(CarveCrater(x, layer, z, radius));
}
