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
    CarveCrater(x, layer, z, radius);
    UpdateExposure();
    UpdateShadows();
}
