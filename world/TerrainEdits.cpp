#include "world/TerrainEdits.h"

#include "platform/GameRandom.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// The indices from centre - reach to centre + reach that lie in 0..size-1, as
// [First, Last] (empty when First > Last). 64-bit, so no centre overflows.
struct Span {
    int First = 0;
    int Last = -1;
};

Span Clip(int centre, std::int64_t reach, int size)
{
    const std::int64_t first = std::max<std::int64_t>(0, centre - reach);
    const std::int64_t last = std::min<std::int64_t>(size - 1, centre + reach);
    if (first > last)
        return Span{};
    return Span{static_cast<int>(first), static_cast<int>(last)};
}

// Up to this radius every squared distance inside the bounding box is an
// integer below 2^24, which single precision holds exactly; the test of a
// cell then depends only on that integer, and cells a difference of
// ceil(radius) or more away along one axis are never closer than radius.
// Larger radii test every cell of the grid.
constexpr float LargestBoxedRadius = 1000.0f;

// The single-precision distance of the crater test, from the float sum of the
// squares of the first two differences and the third difference.
float Distance(float partialSum, std::int64_t third)
{
    const float d = static_cast<float>(third);
    return std::sqrt(partialSum + d * d);
}

float Square(std::int64_t difference)
{
    const float d = static_cast<float>(difference);
    return d * d;
}

// For a boxed radius: the least squared distance S (an integer) for which
// radius > sqrt(S) no longer holds, with the root taken in single precision
// as the test takes it. Since the root grows with S, a cell goes exactly when
// its squared distance is below this.
std::int64_t SquaredReach(float radius)
{
    std::int64_t squared = static_cast<std::int64_t>(static_cast<double>(radius) * radius);
    while (squared > 0 && !(radius > std::sqrt(static_cast<float>(squared - 1))))
        --squared;
    while (radius > std::sqrt(static_cast<float>(squared)))
        ++squared;
    return squared;
}

// The largest k >= 0 with k * k <= room (room >= 0).
std::int64_t WholeRoot(std::int64_t room)
{
    std::int64_t root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)));
    while (root * root > room)
        --root;
    while ((root + 1) * (root + 1) <= room)
        ++root;
    return root;
}

// Empties the cells of one row (x, layer) from z = first to last, and adds
// those that were solid to carved.
void EmptyRun(int x, int layer, int first, int last, WorldRegion& carved)
{
    std::int32_t* row = BlockGrid[x][layer];
    // Rows of air are common (a blast above the ground): one pass without
    // branches, which the compiler does many cells at a time, finds them.
    std::int32_t any = 0;
    for (int z = first; z <= last; ++z)
        any |= row[z];
    if (any == 0)
        return;
    int firstSolid = first;
    while (row[firstSolid] == 0)
        ++firstSolid;
    int lastSolid = last;
    while (row[lastSolid] == 0)
        --lastSolid;
    std::fill(row + firstSolid, row + lastSolid + 1, 0);
    carved.Include(x, layer, firstSolid);
    carved.Include(x, layer, lastSolid);
}

}  // namespace

WorldRegion CarveCrater(int x, int layer, int z, float radius)
{
    WorldRegion carved;
    if (!(radius > 0.0f))  // no cell is closer than 0; NaN carves nothing
        return carved;
    const bool boxed = radius <= LargestBoxedRadius;
    const std::int64_t reach = boxed ? static_cast<std::int64_t>(std::ceil(radius)) : std::int64_t{1} << 40;
    const std::int64_t squaredReach = boxed ? SquaredReach(radius) : 0;
    const Span xs = Clip(x, reach, WorldWidth);
    const Span layers = Clip(layer, reach, WorldLayers);
    const Span zs = Clip(z, reach, WorldDepth);
    // Differences in 64 bits: a centre far outside the grid cannot overflow.
    for (int cellX = xs.First; cellX <= xs.Last; ++cellX)
        for (int cellLayer = layers.First; cellLayer <= layers.Last; ++cellLayer) {
            const std::int64_t dx = static_cast<std::int64_t>(x) - cellX;
            const std::int64_t dj = static_cast<std::int64_t>(layer) - cellLayer;
            if (boxed) {
                // The cells of this row that go are those with dz * dz below
                // what is left of the squared reach: one run around z.
                const std::int64_t room = squaredReach - 1 - dx * dx - dj * dj;
                if (room < 0)
                    continue;
                const Span run = Clip(z, std::min(reach, WholeRoot(room)), WorldDepth);
                if (run.First <= run.Last)
                    EmptyRun(cellX, cellLayer, run.First, run.Last, carved);
                continue;
            }
            const float partial = Square(dx) + Square(dj);
            for (int cellZ = zs.First; cellZ <= zs.Last; ++cellZ)
                if (radius > Distance(partial, static_cast<std::int64_t>(z) - cellZ))
                    EmptyRun(cellX, cellLayer, cellZ, cellZ, carved);
        }
    NoteWorldChange(carved);
    return carved;
}

void TintMaterial(int type, float r, float g, float b)
{
    // The step between shades, a single-precision constant applied in double.
    constexpr double shadeStep = static_cast<double>(0.0005f);
    WorldRegion tinted;
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            for (int layer = 0; layer < WorldLayers; ++layer) {
                if (BlockGrid[x][layer][z] != type)
                    continue;
                const int red = GameRand();
                const int green = GameRand();
                const int blue = GameRand();
                Tint& tint = TintGrid[x][layer][z];
                tint.r = static_cast<float>(r + (red % 100) * shadeStep);
                tint.g = static_cast<float>(g + (green % 100) * shadeStep);
                tint.b = static_cast<float>(b + (blue % 100) * shadeStep);
                tinted.Include(x, layer, z);
            }
    NoteWorldChange(tinted);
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
    NoteWorldChange(WorldRegion{0, WorldWidth - 1, first, WorldLayers - 1, 0, WorldDepth - 1});
}
