/*
 * Checks that UpdateDerivedMaps, the update of ExposureGrid and ShadowGrid for a given region,
 * gives the same grids as the whole-grid passes. It also checks that edits are recorded in the
 * change box that TakeWorldChanges hands back and empties. The main test carves hundreds of random
 * craters into built-in and shipped worlds. It checks CarveCrater against OracleCarve, the region
 * CarveCrater returns against the cells that really changed, and the recorded region against the
 * changes in all three grids. Other tests cover empty and out-of-grid regions, arbitrary block
 * writes, the whole-world region, and the union and containment of WorldRegion.
 */
#include "world/DerivedMaps.h"
#include "world/LevelFile.h"
#include "world/TerrainEdits.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include "world/WorldOracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The box of the cells in which the two snapshots differ.
template <class Cell>
WorldRegion ChangedBox(const std::vector<Cell>& before, const std::vector<Cell>& after)
{
    WorldRegion box;
    // Flat indices run x-major, then layer, then z: with 14 layers of depth 100, i = 1505 decodes
    // to x 1, layer 1, z 5.
    for (int i = 0; i < WorldCells; ++i)
        if (before[i] != after[i])
            box.Include(i / (WorldLayers * WorldDepth), i / WorldDepth % WorldLayers, i % WorldDepth);
    // An empty WorldRegion when no cell differs.
    return box;
}

// Whether every cell in which the two snapshots differ lies inside region.
template <class Cell>
bool ChangesInside(const std::vector<Cell>& before, const std::vector<Cell>& after, const WorldRegion& region)
{
    // Both boxes are axis-aligned, so having both corners of the changed box inside the region
    // puts all of it inside; no change at all counts as inside.
    const WorldRegion changed = ChangedBox(before, after);
    return changed.IsEmpty() || (region.Contains(changed.MinX, changed.MinLayer, changed.MinZ) &&
                                 region.Contains(changed.MaxX, changed.MaxLayer, changed.MaxZ));
}

template <class Cell>
void CopyGrid(WorldGrid<Cell> grid, std::vector<Cell>& into)
{
    // Reads the grid as WorldCells contiguous cells starting at [0][0][0].
    into.assign(&grid[0][0][0], &grid[0][0][0] + WorldCells);
}

struct World {
    std::string Name;
    std::function<bool()> Build;  // false: not available here
};

bool LoadShippedLevel(const char* name)
{
    // Shipped levels are looked up under the source tree's data/levels; a missing file makes Build
    // report false instead of failing.
    const std::filesystem::path path = std::filesystem::path(BRIMOLUND_SOURCE_DIR) / "data" / "levels" / name;
    if (!std::filesystem::exists(path))
        return false;
    LoadLevel(path.string());
    return true;
}

// Carves random craters into a world and, after each, checks the crater
// against the test of every cell, its region, the incremental maps against
// the whole-grid passes, and the record of changes. The world is rebuilt every
// hundred craters so that it never wears down to nothing.
void CheckRandomCraters(const World& world, unsigned seed, int craters)
{
    std::mt19937 random(seed);
    // Centres reach 15 cells beyond each side of the grid, so craters partly or wholly outside it
    // are carved too.
    std::uniform_int_distribution<int> across(-15, 114);
    std::uniform_int_distribution<int> down(-15, 28);
    // Kept from crater to crater, so that no crater allocates.
    std::vector<std::int32_t> blocksBefore, carvedByOracle, blocksAfter;
    std::vector<std::uint8_t> exposureBefore, shadowBefore, exposure, shadow;
    for (int n = 0; n < craters; ++n) {
        // Each rebuild runs the whole passes and empties the change record, so the record taken
        // after the next crater holds only that crater's work.
        if (n % 100 == 0) {
            AllocateWorldGrids();
            ASSERT_TRUE(world.Build());
            UpdateExposure();
            UpdateShadows();
            TakeWorldChanges();
        }
        const int x = across(random);
        const int j = down(random);
        const int z = across(random);
        // Radius 3 or 10, chosen by the parity of one draw.
        const float radius = random() % 2 ? 3.0f : 10.0f;

        CopyGrid(BlockGrid, blocksBefore);
        CopyGrid(ExposureGrid, exposureBefore);
        CopyGrid(ShadowGrid, shadowBefore);
        // The oracle carves the live grid first; its result is kept and BlockGrid restored, so
        // CarveCrater starts from the same cells.
        OracleCarve(x, j, z, radius);
        CopyGrid(BlockGrid, carvedByOracle);
        std::copy(blocksBefore.begin(), blocksBefore.end(), &BlockGrid[0][0][0]);

        const WorldRegion carved = CarveCrater(x, j, z, radius);
        CopyGrid(BlockGrid, blocksAfter);
        ASSERT_EQ(blocksAfter, carvedByOracle) << world.Name << " crater " << n;
        // The returned region must be exactly the box of changed blocks, neither smaller nor
        // larger.
        ASSERT_EQ(carved, ChangedBox(blocksBefore, blocksAfter)) << world.Name << " crater " << n;

        // Incremental update first, its grids copied out and its record taken; then the whole
        // passes run over the same blocks, and their own record is taken and dropped so it cannot
        // reach the next crater's.
        UpdateDerivedMaps(carved);
        CopyGrid(ExposureGrid, exposure);
        CopyGrid(ShadowGrid, shadow);
        const WorldRegion noted = TakeWorldChanges();
        UpdateExposure();
        UpdateShadows();
        TakeWorldChanges();
        ASSERT_TRUE(std::equal(exposure.begin(), exposure.end(), &ExposureGrid[0][0][0]))
            << world.Name << " crater " << n << " at " << x << ' ' << j << ' ' << z << " radius " << radius;
        ASSERT_TRUE(std::equal(shadow.begin(), shadow.end(), &ShadowGrid[0][0][0]))
            << world.Name << " crater " << n << " at " << x << ' ' << j << ' ' << z << " radius " << radius;
        // The record must cover every block, exposure and shadow cell that changed, not only the
        // carved blocks.
        ASSERT_TRUE(ChangesInside(blocksBefore, blocksAfter, noted)) << world.Name << " crater " << n;
        ASSERT_TRUE(ChangesInside(exposureBefore, exposure, noted)) << world.Name << " crater " << n;
        ASSERT_TRUE(ChangesInside(shadowBefore, shadow, noted)) << world.Name << " crater " << n;
    }
}

const std::vector<World>& Worlds()
{
    static const std::vector<World> worlds = {
        {"full box", [] { return true; }},
        {"random terrain", [] { RandomTerrain(21); return true; }},
        {"canyon", [] { return LoadShippedLevel("canyon.txt"); }},
        {"ice", [] { return LoadShippedLevel("ice.txt"); }},
        {"island", [] { return LoadShippedLevel("island.txt"); }},
    };
    return worlds;
}

}  // namespace

TEST(IncrementalMaps, RandomCratersMatchTheWholeGridPasses)
{
    int checked = 0;
    for (const World& world : Worlds()) {
        AllocateWorldGrids();
        if (!world.Build())
            continue;  // the level files are part of the repository; a checkout without them skips them
        // The seed follows the count of worlds already checked, so a skipped level shifts the
        // seeds of the worlds after it.
        CheckRandomCraters(world, 1000u + static_cast<unsigned>(checked), 600);
        // A failed ASSERT in CheckRandomCraters returns only from that helper; this stops the test
        // instead of going on to the next world.
        if (HasFatalFailure())
            return;
        ++checked;
    }
    // The full box and random terrain always build, so at least those two are checked.
    EXPECT_GE(checked, 2);
}

TEST(IncrementalMaps, EmptyRegionChangesNothing)
{
    AllocateWorldGrids();
    RandomTerrain(4);
    UpdateExposure();
    UpdateShadows();
    TakeWorldChanges();
    const WorldRegion nothing = CarveCrater(50, -20, 50, 3.0f);  // high above the top layer
    EXPECT_TRUE(nothing.IsEmpty());
    UpdateDerivedMaps(nothing);
    UpdateDerivedMaps(WorldRegion{200, 300, 0, 13, 0, 99});  // wholly outside the grid
    // Neither call may leave anything in the record.
    EXPECT_TRUE(TakeWorldChanges().IsEmpty());
}

// Not only craters: blocks set or cleared anywhere inside the region given,
// including the border cells and a region reaching past the grid.
TEST(IncrementalMaps, AnyChangeInsideTheRegionGivenIsFollowed)
{
    struct Case {
        WorldRegion Region;
        int Fill;  // the value written into every cell of the region
    };
    // Regions read {MinX, MaxX, MinLayer, MaxLayer, MinZ, MaxZ}: an interior box, a column at the
    // x and z edge through all layers emptied, layers 8..13 of the last x slab, and one cell
    // emptied or set.
    const std::vector<Case> cases = {
        {{10, 14, 0, 3, 10, 14}, 2},
        {{0, 5, 0, 13, 0, 5}, 0},
        {{94, 99, 8, 13, 0, 99}, 1},
        {{40, 40, 6, 6, 40, 40}, 0},
        {{40, 40, 6, 6, 40, 40}, 3},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {8u, 9u}) {
            AllocateWorldGrids();
            RandomTerrain(seed);
            UpdateExposure();
            UpdateShadows();
            // Blocks are written only inside c.Region; the region handed on is wider.
            for (int x = c.Region.MinX; x <= c.Region.MaxX; ++x)
                for (int j = c.Region.MinLayer; j <= c.Region.MaxLayer; ++j)
                    for (int z = c.Region.MinZ; z <= c.Region.MaxZ; ++z)
                        BlockGrid[x][j][z] = c.Fill;
            WorldRegion given = c.Region;
            // For x 94..99 this gives MaxX 104, past the grid; for the other cases it only widens
            // the region, which must still match the whole passes.
            given.MaxX += 5;  // past the grid for the last cases: clipped
            UpdateDerivedMaps(given);
            const std::vector<std::uint8_t> exposure = Snapshot(ExposureGrid);
            const std::vector<std::uint8_t> shadow = Snapshot(ShadowGrid);
            UpdateExposure();
            UpdateShadows();
            EXPECT_EQ(exposure, Snapshot(ExposureGrid)) << c.Region.MinX << " fill " << c.Fill;
            EXPECT_EQ(shadow, Snapshot(ShadowGrid)) << c.Region.MinX << " fill " << c.Fill;
        }
    }
}

TEST(IncrementalMaps, WholeWorldRegionRunsTheWholePasses)
{
    AllocateWorldGrids();
    RandomTerrain(6);
    // No pass has run before this, so the whole-world region alone must build both grids from
    // scratch.
    UpdateDerivedMaps(WholeWorld());
    const std::vector<std::uint8_t> exposure = Snapshot(ExposureGrid);
    const std::vector<std::uint8_t> shadow = Snapshot(ShadowGrid);
    UpdateExposure();
    UpdateShadows();
    EXPECT_EQ(exposure, Snapshot(ExposureGrid));
    EXPECT_EQ(shadow, Snapshot(ShadowGrid));
}

TEST(WorldChanges, EditsAreRecordedUntilTaken)
{
    AllocateWorldGrids();
    TakeWorldChanges();
    EXPECT_TRUE(TakeWorldChanges().IsEmpty());
    const WorldRegion carved = CarveCrater(20, 5, 30, 3.0f);
    // Radius 3 about (20,5,30) reaches two cells each way on every axis.
    EXPECT_EQ(carved, (WorldRegion{18, 22, 3, 7, 28, 32}));
    CarveCrater(60, 5, 70, 3.0f);
    // The two craters' boxes merge into one box spanning both, x 18..62 and z 28..72.
    EXPECT_EQ(TakeWorldChanges(), (WorldRegion{18, 62, 3, 7, 28, 72}));
    EXPECT_TRUE(TakeWorldChanges().IsEmpty());

    FloodFrom(10.0f);
    // The flood from 10 records layers 10..13 across the whole x and z range.
    EXPECT_EQ(TakeWorldChanges(), (WorldRegion{0, 99, 10, 13, 0, 99}));
    TintMaterial(7, 0.5f, 0.5f, 0.5f);  // no cell of type 7: nothing changes
    EXPECT_TRUE(TakeWorldChanges().IsEmpty());
    TintMaterial(3, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(TakeWorldChanges(), (WorldRegion{0, 99, 10, 13, 0, 99}));
    UpdateShadows();
    // A whole shadow pass records the whole world.
    EXPECT_EQ(TakeWorldChanges(), WholeWorld());
}

TEST(WorldRegion, IncludeGrowsAndEmptyAddsNothing)
{
    WorldRegion region;
    EXPECT_TRUE(region.IsEmpty());
    region.Include(5, 6, 7);
    EXPECT_EQ(region, (WorldRegion{5, 5, 6, 6, 7, 7}));
    // An empty region leaves the box as it was.
    region.Include(WorldRegion{});
    EXPECT_EQ(region, (WorldRegion{5, 5, 6, 6, 7, 7}));
    region.Include(WorldRegion{1, 2, 8, 9, 7, 7});
    EXPECT_EQ(region, (WorldRegion{1, 5, 6, 9, 7, 7}));
    EXPECT_TRUE(region.Contains(3, 7, 7));
    // z 8 lies past the box's MaxZ of 7.
    EXPECT_FALSE(region.Contains(3, 7, 8));
}
