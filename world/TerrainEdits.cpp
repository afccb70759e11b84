#include "world/TerrainEdits.h"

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

// Up to this radius the bounding box is exact: every square involved is an
// integer below 2^24, so single precision holds it exactly, and a cell with
// a difference of ceil(radius) or more along one axis has d >= radius.
// Larger radii test the whole grid.
constexpr float LargestBoxedRadius = 1000.0f;

}  // namespace

namespace {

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

// The largest k in 0..reach with radius > Distance(partial, k), or -1 when
// there is none; the distance grows with k. Starts from the estimate in
// double precision and settles it with the test itself.
std::int64_t HalfWidth(float radius, float partial, std::int64_t reach)
{
    const double room = static_cast<double>(radius) * radius - partial;
    std::int64_t half = room > 0.0 ? std::min<std::int64_t>(reach, static_cast<std::int64_t>(std::sqrt(room))) : 0;
    while (half >= 0 && !(radius > Distance(partial, half)))
        --half;
    while (half < reach && radius > Distance(partial, half + 1))
        ++half;
    return half;
}

// Empties the cells of one row (x, layer) from z = first to last, and adds
// those that were solid to carved.
void EmptyRun(int x, int layer, int first, int last, WorldRegion& carved)
{
    std::int32_t* row = BlockGrid[x][layer];
    int firstSolid = first;
    while (firstSolid <= last && row[firstSolid] == 0)
        ++firstSolid;
    if (firstSolid > last)
        return;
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
    const Span xs = Clip(x, reach, WorldWidth);
    const Span layers = Clip(layer, reach, WorldLayers);
    const Span zs = Clip(z, reach, WorldDepth);
    // Differences in 64 bits: a centre far outside the grid cannot overflow.
    for (int cellX = xs.First; cellX <= xs.Last; ++cellX)
        for (int cellLayer = layers.First; cellLayer <= layers.Last; ++cellLayer) {
            const float partial = Square(static_cast<std::int64_t>(x) - cellX) +
                                  Square(static_cast<std::int64_t>(layer) - cellLayer);
            if (boxed) {
                // In the box every sum is exact, so the distance grows with
                // |z - cellZ| and the cells that go form one run around z:
                // find its half-width, then empty it.
                std::int64_t half = HalfWidth(radius, partial, reach);
                if (half < 0)
                    continue;
                const Span run = Clip(z, half, WorldDepth);
                if (run.First <= run.Last)
                    EmptyRun(cellX, cellLayer, run.First, run.Last, carved);
                continue;
            }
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
                const int red = std::rand();
                const int green = std::rand();
                const int blue = std::rand();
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
