#include "world/DerivedMaps.h"

#include "world/WorldGrids.h"

#include <cstdint>

namespace {

// Offsets between face-neighbours in the contiguous [x][layer][z] layout.
constexpr int StepZ = 1;
constexpr int StepLayer = WorldDepth;
constexpr int StepX = WorldLayers * WorldDepth;

}  // namespace

void UpdateExposure()
{
    const std::int32_t* blocks = &BlockGrid[0][0][0];
    std::uint8_t* exposure = &ExposureGrid[0][0][0];
    // Interior cells only: every neighbour index below stays inside the grid,
    // and the border cells keep the 1 that start-up gave them.
    for (int x = 1; x < WorldWidth - 1; ++x)
        for (int layer = 1; layer < WorldLayers - 1; ++layer) {
            const int row = (x * WorldLayers + layer) * WorldDepth;
            for (int z = 1; z < WorldDepth - 1; ++z) {
                const int i = row + z;
                // Bitwise ors: all six reads every time, which the compiler can vectorise.
                exposure[i] = static_cast<std::uint8_t>(
                    (blocks[i + StepX] == 0) | (blocks[i - StepX] == 0) |
                    (blocks[i + StepLayer] == 0) | (blocks[i - StepLayer] == 0) |
                    (blocks[i + StepZ] == 0) | (blocks[i - StepZ] == 0));
            }
        }
}

void UpdateShadows()
{
    // The walk toward the light from (x, j, z) looks first at (x-1, j-1, z-1)
    // and then goes on exactly as the walk from that cell, so a cell is in
    // shadow when that cell is solid or itself in shadow. x ascends outermost,
    // so the cell looked at has always been decided already.
    const std::int32_t* blocks = &BlockGrid[0][0][0];
    std::uint8_t* shadow = &ShadowGrid[0][0][0];
    constexpr int towardLight = StepX + StepLayer + StepZ;
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer) {
            const int row = (x * WorldLayers + layer) * WorldDepth;
            if (x == 0 || layer == 0) {
                for (int z = 0; z < WorldDepth; ++z)
                    shadow[row + z] = 0;
                continue;
            }
            shadow[row] = 0;
            for (int z = 1; z < WorldDepth; ++z) {
                const int i = row + z;
                shadow[i] = blocks[i - towardLight] != 0 || shadow[i - towardLight] != 0;
            }
        }
}
