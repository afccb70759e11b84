// Island: grass (slot 1), sand (slot 2), deep blue sea (slot 3). The recipe
// floods layers 10 to 13 with slot 3, so the sea's surface is layer 10; the
// file holds the same sea, so it plays the same before flooding.
#include "levels/LevelBuilders.h"
#include "levels/TerrainNoise.h"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

constexpr int Grass = 1;
constexpr int Sand = 2;
constexpr int Sea = 3;

constexpr std::uint32_t Seed = 2203;
constexpr int SeaLayer = 10;   // first flooded layer: the sea's surface
constexpr int SandLayers = 2;  // land up to this many layers above the sea is beach

// How many layers column (x, z) rises above the sea: 0 for the sea, 1 and 2
// on the beaches, then grass terraces of two layers each.
int LandRise(float x, float z)
{
    const float dx = x - 50.0f;
    const float dz = z - 50.0f;
    const float fromCentre = std::sqrt(dx * dx + dz * dz);
    const float coast = (FractalNoise(x, z, 26.0f, 3, Seed) - 0.5f) * 0.7f;
    const float land = 1.0f - fromCentre / 45.0f + coast;
    if (land <= 0.0f)
        return 0;
    if (land < 0.06f)
        return 1;
    if (land < 0.13f)
        return 2;
    // Each terrace can be climbed and stops a bullet fired from below it.
    const float hills = FractalNoise(x, z, 17.0f, 4, Seed + 1);
    const float inland = 3.0f + (land - 0.13f) * 5.0f + (hills - 0.4f) * 11.0f;
    const int terraces = static_cast<int>(std::lround(std::max(0.0f, inland - 3.0f) / 2.2f));
    return std::min(3 + 2 * terraces, SeaLayer - 1);
}

}  // namespace

Level BuildIsland()
{
    Level level;
    for (int x = 0; x < Width; ++x)
        for (int z = 0; z < Depth; ++z) {
            const float fx = static_cast<float>(x);
            const float fz = static_cast<float>(z);
            int rise = LandRise(fx, fz);
            const bool beach = rise > 0 && rise <= SandLayers;
            const int ground = SeaLayer - rise;
            // Thickets on the grass: clumps two or three layers high, cover
            // in the open.
            if (rise > SandLayers && FractalNoise(fx, fz, 3.5f, 2, Seed + 5) > 0.7f &&
                FractalNoise(fx, fz, 20.0f, 2, Seed + 6) > 0.45f)
                rise += LatticeValue(x, z, Seed + 7) > 0.5f ? 3 : 2;
            const int top = SeaLayer - std::min(rise, SeaLayer - 1);
            // Turf one block deep over sand, so the terrace steps show earth.
            level.FillColumn(x, z, top, [&](int layer) {
                if (layer >= SeaLayer)
                    return Sea;
                if (!beach && layer <= ground)
                    return Grass;
                return Sand;
            });
        }
    return level;
}

}  // namespace levels
