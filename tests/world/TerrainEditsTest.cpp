/*
 * Checks the terrain edits against the world grids. CarveCrater empties cells strictly inside a
 * ball and must match the cell-by-cell rule in WorldOracles for any centre or radius. FloodFrom
 * sets every layer from the truncated start downward to material 3. TintMaterial draws three
 * GameRandom numbers per cell of one type and shades it. Each test first calls AllocateWorldGrids,
 * which restores the start-up values: every block 1 and every tint white.
 */
#include "platform/GameRandom.h"
#include "world/TerrainEdits.h"
#include "world/WorldGrids.h"

#include "world/WorldOracles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Counts the cells of BlockGrid holding 0 by scanning the whole grid, so a carve that empties too
// many or too few cells changes the total.
int EmptyCells()
{
    int count = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z)
                count += BlockGrid[x][j][z] == 0;
    return count;
}

}  // namespace

TEST(CarveCrater, RadiusThreeEmptiesTheBallOfSquaredDistanceUpToEight)
{
    AllocateWorldGrids();
    CarveCrater(40, 6, 60, 3.0f);
    // 93 is the number of integer offsets whose squared length is at most 8: 1 + 6 + 12 + 8 + 6 +
    // 24 + 24 + 12 for squares 0 to 8, with none at 7.
    EXPECT_EQ(EmptyCells(), 93);
    int outside = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z) {
                const int squared = (x - 40) * (x - 40) + (j - 6) * (j - 6) + (z - 60) * (z - 60);
                // Counts each cell whose emptiness disagrees with squared distance ≤ 8. A squared
                // distance of 9 means distance 3, which the strict radius > d test keeps solid.
                outside += (BlockGrid[x][j][z] == 0) != (squared <= 8);
            }
    EXPECT_EQ(outside, 0);
    // Exactly the radius away along an axis: the cell stays.
    EXPECT_EQ(BlockGrid[43][6][60], 1);
    EXPECT_EQ(BlockGrid[40][3][60], 1);
    EXPECT_EQ(BlockGrid[40][6][57], 1);
    // Offset (2,0,0) has squared distance 4, inside the radius, so it is carved.
    EXPECT_EQ(BlockGrid[42][6][60], 0);
}

TEST(CarveCrater, BlastAboveTheTopOpensTheSurface)
{
    AllocateWorldGrids();
    // With the centre five layers above layer 0, the ball reaches layers 0 to 4 of column (50,50).
    // Layer 5 lies exactly 10 away, so it stays, as the next checks show.
    CarveCrater(50, -5, 50, 10.0f);
    EXPECT_EQ(EmptyCells(), 765);
    for (int j = 0; j <= 4; ++j)
        EXPECT_EQ(BlockGrid[50][j][50], 0) << j;
    EXPECT_EQ(BlockGrid[50][5][50], 1);
}

TEST(CarveCrater, TouchesOnlyBlockGrid)
{
    AllocateWorldGrids();
    TintGrid[40][2][40] = Tint{0.1f, 0.2f, 0.3f};
    ShadowGrid[40][2][40] = 1;
    // These values differ from the start-up ones (shadow 0, exposure 1, white tint), so the carve
    // leaving them proves it never writes those grids.
    ExposureGrid[40][2][40] = 0;
    CarveCrater(40, 2, 40, 3.0f);
    EXPECT_EQ(BlockGrid[40][2][40], 0);
    EXPECT_EQ(TintGrid[40][2][40].g, 0.2f);
    EXPECT_EQ(ShadowGrid[40][2][40], 1);
    EXPECT_EQ(ExposureGrid[40][2][40], 0);
}

// Centres anywhere, odd radii: the same cells as the test of every cell, and
// never a write outside the grid (the sanitizer build watches that).
TEST(CarveCrater, AnyCentreAndRadiusMatchesTheCellByCellRule)
{
    struct Case {
        int X, Layer, Z;
        float Radius;
    };
    // Centres off the grid and INT_MIN/INT_MAX need the oracle's 64-bit differences. With a zero,
    // negative or NaN radius, radius > d is never true, so nothing is carved. Radius 1.0 empties
    // only the centre, while 1.0001 adds its six neighbours.
    const std::vector<Case> cases = {
        {0, 0, 0, 3.0f},          {99, 13, 99, 10.0f},       {-2, 5, 50, 3.0f},
        {50, -5, 50, 10.0f},      {50, -11, 50, 10.0f},      {102, 16, -2, 4.5f},
        {30, 7, 30, 0.5f},        {30, 7, 30, 1.0f},         {30, 7, 30, 1.0001f},
        {30, 7, 30, 0.0f},        {30, 7, 30, -3.0f},        {30, 7, 30, NAN},
        {INT_MIN, 0, 0, 10.0f},   {INT_MAX, INT_MAX, INT_MAX, 3.0f},
        {50, 7, 50, 3.999999f},   {70, 7, 20, 60.0f},        {5, 5, 5, INFINITY},
        // Radii at the edge of a squared distance: the single-precision root decides.
        {40, 6, 40, std::sqrt(8.0f)},  {40, 6, 40, std::nextafter(std::sqrt(8.0f), 0.0f)},
        {40, 6, 40, std::nextafter(std::sqrt(8.0f), 9.0f)},  {40, 6, 40, std::sqrt(50.0f)},
        {40, 6, 40, std::nextafter(std::sqrt(50.0f), 99.0f)}, {40, 6, 40, 0.0001f},
        // Around the largest radius tested by its bounding box, from far away.
        {-900, 6, 50, 999.9f}, {-900, 6, 50, 1000.0f}, {-900, 6, 50, 1000.1f}, {1090, 30, -950, 1380.0f},
    };
    for (const Case& c : cases) {
        AllocateWorldGrids();
        OracleCarve(c.X, c.Layer, c.Z, c.Radius);
        const std::vector<std::int32_t> expected = Snapshot(BlockGrid);
        // The expected grid is copied before the reset, so CarveCrater's result is judged on grids
        // the oracle never touched.
        ResetWorldGrids();
        CarveCrater(c.X, c.Layer, c.Z, c.Radius);
        EXPECT_EQ(Snapshot(BlockGrid), expected)
            << c.X << ' ' << c.Layer << ' ' << c.Z << " radius " << c.Radius;
    }
}

TEST(FloodFrom, FillsFromTheTruncatedStartToTheBottom)
{
    struct Case {
        float Start;
        int FirstFlooded;  // WorldLayers: nothing
    };
    // The start is truncated toward zero: 10.7 and 13.99 give layers 10 and 13, and -0.5 gives 0.
    // A start of -3 still floods from layer 0, while 14 (past the last layer), 1000 and NaN flood
    // nothing.
    const std::vector<Case> cases = {
        {10.0f, 10}, {10.7f, 10}, {0.0f, 0}, {13.0f, 13}, {13.99f, 13},
        {14.0f, WorldLayers}, {1000.0f, WorldLayers}, {-0.5f, 0}, {-3.0f, 0}, {NAN, WorldLayers},
    };
    for (const Case& c : cases) {
        AllocateWorldGrids();
        EmptyWorld();
        // The one type-2 cell at layer 11 shows that a flood overwrites existing blocks as well as
        // empty ones.
        BlockGrid[20][11][20] = 2;
        int wrong = 0;
        FloodFrom(c.Start);
        for (int x = 0; x < WorldWidth; ++x)
            for (int j = 0; j < WorldLayers; ++j)
                for (int z = 0; z < WorldDepth; ++z) {
                    const bool flooded = j >= c.FirstFlooded;
                    const int before = (x == 20 && j == 11 && z == 20) ? 2 : 0;
                    wrong += BlockGrid[x][j][z] != (flooded ? 3 : before);
                }
        EXPECT_EQ(wrong, 0) << "start " << c.Start;
    }
}

TEST(FloodFrom, LeavesTheTints)
{
    AllocateWorldGrids();
    TintGrid[3][12][3] = Tint{0.5f, 0.25f, 0.125f};
    FloodFrom(10.0f);
    EXPECT_EQ(TintGrid[3][12][3].r, 0.5f);
    EXPECT_EQ(TintGrid[3][12][3].b, 0.125f);
}

TEST(TintMaterial, AbsentTypeDrawsNoRandomNumberAndChangesNothing)
{
    AllocateWorldGrids();
    GameRandom.State = SeededRandomState(99);
    TintMaterial(2, 0.1f, 0.2f, 0.3f);
    // After allocation every block is 1, so type 2 is absent and the generator state must be
    // untouched.
    EXPECT_EQ(GameRandom.State, SeededRandomState(99));
    EXPECT_EQ(TintGrid[5][5][5].r, 1.0f);
}

// Replays the generator: each cell of the type, in the order x, z, layer,
// takes three draws for red, green and blue, base + (draw mod 100) x 0.0005.
TEST(TintMaterial, ShadesEachCellOfTheTypeInWalkOrder)
{
    AllocateWorldGrids();
    RandomTerrain(5);
    const std::vector<std::int32_t> blocks = Snapshot(BlockGrid);
    GameRandom.State = SeededRandomState(1234);
    TintMaterial(2, 0.9f, 0.5f, 0.0f);
    RandomState replay = SeededRandomState(1234);
    // The step is the float 0.0005f widened to double, and each channel is summed in double and
    // then rounded to float, so the replay must match bit for bit.
    const double step = static_cast<double>(0.0005f);
    int wrong = 0;
    int tinted = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            for (int j = 0; j < WorldLayers; ++j) {
                const Tint t = TintGrid[x][j][z];
                if (blocks[CellIndex(x, j, z)] != 2) {
                    wrong += t.r != 1.0f || t.g != 1.0f || t.b != 1.0f;
                    continue;
                }
                ++tinted;
                const int r = NextRandom(replay) % 100;
                const int g = NextRandom(replay) % 100;
                const int b = NextRandom(replay) % 100;
                wrong += t.r != static_cast<float>(0.9f + r * step);
                wrong += t.g != static_cast<float>(0.5f + g * step);
                wrong += t.b != static_cast<float>(0.0f + b * step);
            }
    EXPECT_EQ(wrong, 0);
    // More than 10000 tinted cells keeps the replay from passing on a near-empty set.
    EXPECT_GT(tinted, 10000);
}

TEST(TintMaterial, ChannelsAreTheBasePlusAWholeStep)
{
    AllocateWorldGrids();
    // Every cell starts as type 1, so each one is tinted and checked.
    TintMaterial(1, 0.9f, 0.9f, 0.9f);
    int wrong = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z)
                for (float channel : {TintGrid[x][j][z].r, TintGrid[x][j][z].g, TintGrid[x][j][z].b}) {
                    const double steps = (static_cast<double>(channel) - 0.9f) / 0.0005f;
                    const double whole = std::round(steps);
                    // Each channel must be 0.9 plus k steps for a whole k from 0 to 99, e.g. k =
                    // 99 gives about 0.9495. Within 0.01 of a step and exact after rounding to
                    // float.
                    wrong += whole < 0.0 || whole > 99.0 || std::abs(steps - whole) > 0.01 ||
                             channel != static_cast<float>(0.9f + whole * static_cast<double>(0.0005f));
                }
    EXPECT_EQ(wrong, 0);
}
