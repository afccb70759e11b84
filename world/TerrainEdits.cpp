#include "world/TerrainEdits.h"

#include "world/WorldGrids.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

void CarveCrater(int x, int layer, int z, float radius)
{
    for (int cellX = 0; cellX < WorldWidth; ++cellX)
        for (int cellLayer = 0; cellLayer < WorldLayers; ++cellLayer)
            for (int cellZ = 0; cellZ < WorldDepth; ++cellZ) {
                // Differences in 64 bits: a centre far outside the grid cannot overflow.
                const float dx = static_cast<float>(static_cast<std::int64_t>(x) - cellX);
                const float dj = static_cast<float>(static_cast<std::int64_t>(layer) - cellLayer);
                const float dz = static_cast<float>(static_cast<std::int64_t>(z) - cellZ);
                const float distance = std::sqrt(dx * dx + dj * dj + dz * dz);
                if (radius > distance)
                    BlockGrid[cellX][cellLayer][cellZ] = 0;
            }
}

void TintMaterial(int type, float r, float g, float b)
{
    // The step between shades, a single-precision constant applied in double.
    constexpr double shadeStep = static_cast<double>(0.0005f);
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            for (int layer = 0; layer < WorldLayers; ++layer) {
                if (BlockGrid[x][layer][z] != type)
                    continue;
                const int red = std::rand();
                const int green = std::rand();
                const int blue = std::rand();
                Tint& tint = TintGrid[x][layer][z];
                tint.r = static_cast<float>(r + (red % 100) * shadeStep);
                tint.g = static_cast<float>(g + (green % 100) * shadeStep);
                tint.b = static_cast<float>(b + (blue % 100) * shadeStep);
            }
}

void FloodFrom(float startLayer)
{
    // A start below layer 0 floods every layer rather than writing outside
    // the grid; NaN floods nothing.
    if (std::isnan(startLayer) || startLayer >= static_cast<float>(WorldLayers))
        return;
    const int first = startLayer < 0.0f ? 0 : static_cast<int>(startLayer);
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            for (int layer = first; layer < WorldLayers; ++layer)
                BlockGrid[x][layer][z] = 3;
}
