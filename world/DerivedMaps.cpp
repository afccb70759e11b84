#include "world/DerivedMaps.h"

#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include <algorithm>
#include <cstdint>

namespace {

// Offsets between neighbours in the contiguous [x][layer][z] layout.
constexpr int StepZ = 1;
constexpr int StepLayer = WorldDepth;
constexpr int StepX = WorldLayers * WorldDepth;
constexpr int TowardLight = StepX + StepLayer + StepZ;  // (x-1, layer-1, z-1) is this far back

int CellIndex(int x, int layer, int z) { return (x * WorldLayers + layer) * WorldDepth + z; }

// Whether one of the six face-neighbours of interior cell i is empty.
inline std::uint8_t Open(const std::int32_t* blocks, int i)
{
    return static_cast<std::uint8_t>(
        (blocks[i + StepX] == 0) | (blocks[i - StepX] == 0) | (blocks[i + StepLayer] == 0) |
        (blocks[i - StepLayer] == 0) | (blocks[i + StepZ] == 0) | (blocks[i - StepZ] == 0));
}

WorldRegion ClipToGrid(const WorldRegion& region)
{
    return WorldRegion{std::max(region.MinX, 0),     std::min(region.MaxX, WorldWidth - 1),
                       std::max(region.MinLayer, 0), std::min(region.MaxLayer, WorldLayers - 1),
                       std::max(region.MinZ, 0),     std::min(region.MaxZ, WorldDepth - 1)};
}

// Exposure depends only on the six face-neighbours, so a change inside the
// region reaches the region grown by one cell; of that, the interior. Every
// cell of that box is rewritten (without branches, which is cheaper than
// finding the few that change) and the box is reported as touched.
void UpdateExposureAround(const WorldRegion& changed, WorldRegion& touched)
{
    const std::int32_t* blocks = GridCells(BlockGrid);
    std::uint8_t* exposure = GridCells(ExposureGrid);
    const WorldRegion box{std::max(changed.MinX - 1, 1),     std::min(changed.MaxX + 1, WorldWidth - 2),
                          std::max(changed.MinLayer - 1, 1), std::min(changed.MaxLayer + 1, WorldLayers - 2),
                          std::max(changed.MinZ - 1, 1),     std::min(changed.MaxZ + 1, WorldDepth - 2)};
    if (box.IsEmpty())
        return;
    // The bounds are copied: a store through the byte grid could, as far as
    // the compiler knows, change box, which would keep the rows scalar.
    const int firstZ = box.MinZ;
    const int lastZ = box.MaxZ;
    for (int x = box.MinX; x <= box.MaxX; ++x)
        for (int layer = box.MinLayer; layer <= box.MaxLayer; ++layer) {
            const int row = CellIndex(x, layer, 0);
            for (int i = row + firstZ; i <= row + lastZ; ++i)
                exposure[i] = Open(blocks, i);
        }
    touched.Include(box);
}

// The shadow flag that cell i should have: the cell before it toward the
// light is solid or in shadow.
inline int Dark(const std::int32_t* blocks, const std::uint8_t* shadow, int i)
{
    return (blocks[i - TowardLight] != 0) | (shadow[i - TowardLight] != 0);
}

// Recomputes the shadow flags of one row from first to last, from the layer
// above; whether any flag changed. Without branches, so the compiler can do
// many cells at once.
bool RewriteShadowRow(const std::int32_t* blocks, std::uint8_t* shadow, int first, int last)
{
    unsigned flips = 0;
    for (int i = first; i <= last; ++i) {
        const std::uint8_t dark = static_cast<std::uint8_t>(Dark(blocks, shadow, i));
        flips |= static_cast<unsigned>(dark ^ shadow[i]);
        shadow[i] = dark;
    }
    return flips != 0;
}

// A cell's shadow flag depends on one cell only, the one before it toward the
// light: its block and its own flag. So in each layer below the region's top,
// the flags that can change are those one step past a cell of the layer above
// that lies in the region or whose flag changed. Layer by layer, top down,
// those are recomputed from the layer above, already up to date; a row in
// which any flag changed counts as changed along its whole span, which keeps
// the rows branch-free at the cost of a slightly wider next layer. The walk
// ends at the first layer below the region in which no flag changed.
void UpdateShadowsBelow(const WorldRegion& changed, WorldRegion& touched)
{
    const std::int32_t* blocks = GridCells(BlockGrid);
    std::uint8_t* shadow = GridCells(ShadowGrid);
    WorldRegion flipped;  // the rows of the layer above in which a flag changed
    for (int layer = changed.MinLayer + 1; layer < WorldLayers; ++layer) {
        WorldRegion causes = flipped;
        if (layer - 1 <= changed.MaxLayer)
            causes.Include(WorldRegion{changed.MinX, changed.MaxX, layer - 1, layer - 1, changed.MinZ, changed.MaxZ});
        if (causes.IsEmpty())
            return;
        const int lastX = std::min(causes.MaxX + 1, WorldWidth - 1);
        const int firstZ = causes.MinZ + 1;
        const int lastZ = std::min(causes.MaxZ + 1, WorldDepth - 1);
        flipped = WorldRegion{};
        for (int x = causes.MinX + 1; x <= lastX; ++x) {
            const int row = CellIndex(x, layer, 0);
            if (RewriteShadowRow(blocks, shadow, row + firstZ, row + lastZ)) {
                flipped.Include(x, layer, firstZ);
                flipped.Include(x, layer, lastZ);
            }
        }
        touched.Include(flipped);
    }
}

}  // namespace

void UpdateExposure()
{
    const std::int32_t* blocks = GridCells(BlockGrid);
    std::uint8_t* exposure = GridCells(ExposureGrid);
    // Interior cells only: every neighbour index stays inside the grid, and
    // the border cells keep the 1 that start-up gave them.
    for (int x = 1; x < WorldWidth - 1; ++x)
        for (int layer = 1; layer < WorldLayers - 1; ++layer) {
            const int row = CellIndex(x, layer, 0);
            for (int z = 1; z < WorldDepth - 1; ++z)
                exposure[row + z] = Open(blocks, row + z);
        }
    NoteWorldChange(WholeWorld());
}

void UpdateShadows()
{
    // The walk toward the light from (x, j, z) looks first at (x-1, j-1, z-1)
    // and then goes on exactly as the walk from that cell, so a cell is in
    // shadow when that cell is solid or itself in shadow. x ascends outermost,
    // so the cell looked at has always been decided already.
    const std::int32_t* blocks = GridCells(BlockGrid);
    std::uint8_t* shadow = GridCells(ShadowGrid);
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer) {
            const int row = CellIndex(x, layer, 0);
            if (x == 0 || layer == 0) {
                std::fill(shadow + row, shadow + row + WorldDepth, std::uint8_t{0});
                continue;
            }
            shadow[row] = 0;
            for (int z = 1; z < WorldDepth; ++z) {
                const int i = row + z;
                shadow[i] = static_cast<std::uint8_t>((blocks[i - TowardLight] != 0) |
                                                      (shadow[i - TowardLight] != 0));
            }
        }
    NoteWorldChange(WholeWorld());
}

void UpdateDerivedMaps(const WorldRegion& changed)
{
    const WorldRegion region = ClipToGrid(changed);
    if (region.IsEmpty())
        return;
    if (region == WholeWorld()) {
        UpdateExposure();
        UpdateShadows();
        return;
    }
    WorldRegion touched;
    UpdateExposureAround(region, touched);
    UpdateShadowsBelow(region, touched);
    NoteWorldChange(touched);
}
