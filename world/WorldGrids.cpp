/*
 * Defines the four world grids and gives them their start-up values. AllocateWorldGrids allocates
 * each grid as one contiguous block, but only while BlockGrid is null, and resets the grids on
 * every call. ResetWorldGrids notes the whole world as changed, so the renderer and every live
 * snapshot recopy all cells.
 */
#include "world/WorldGrids.h"

#include "world/WorldChanges.h"

WorldGrid<std::int32_t> BlockGrid = nullptr;
WorldGrid<std::uint8_t> ExposureGrid = nullptr;
WorldGrid<std::uint8_t> ShadowGrid = nullptr;
WorldGrid<Tint> TintGrid = nullptr;

namespace {

// Walks the cells in [x][layer][z] order, which is the grids' memory order.
template <class Cell>
void Fill(WorldGrid<Cell> grid, Cell value)
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z)
                grid[x][layer][z] = value;
}

}  // namespace

void AllocateWorldGrids()
{
    // Allocated once for the whole run; the end of the process reclaims them.
    if (!BlockGrid) {
        BlockGrid = new std::int32_t[WorldWidth][WorldLayers][WorldDepth];
        ExposureGrid = new std::uint8_t[WorldWidth][WorldLayers][WorldDepth];
        TintGrid = new Tint[WorldWidth][WorldLayers][WorldDepth];
        ShadowGrid = new std::uint8_t[WorldWidth][WorldLayers][WorldDepth];
    }
    ResetWorldGrids();
}

void ResetWorldGrids()
{
    Fill<std::int32_t>(BlockGrid, 1);
    Fill<std::uint8_t>(ExposureGrid, 1);
    Fill<Tint>(TintGrid, Tint{1.0f, 1.0f, 1.0f});
    Fill<std::uint8_t>(ShadowGrid, 0);
    NoteWorldChange(WholeWorld());
}
