/*
 * Checks the exposure and shadow passes over the world grids, against fixed cases and against the
 * cell-by-cell rules in WorldOracles. Each test starts from AllocateWorldGrids, which the first
 * test shows to be a full box of solid cells, may clear it with EmptyWorld and edit BlockGrid,
 * then runs UpdateExposure and/or UpdateShadows and reads ExposureGrid and ShadowGrid. Expected
 * cell lists are built in the same x, layer, z order that FlaggedCells walks, so the two vectors
 * compare element by element.
 */
#include "world/DerivedMaps.h"
#include "world/WorldGrids.h"

#include "world/WorldOracles.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// True for a cell on any of the six faces of the grid.
bool IsBorder(int x, int j, int z)
{
    return x == 0 || x == WorldWidth - 1 || j == 0 || j == WorldLayers - 1 || z == 0 ||
           z == WorldDepth - 1;
}

// Lists every nonzero cell in x, then layer, then z order; the tests build their expected lists in
// that same order.
std::vector<std::tuple<int, int, int>> FlaggedCells(WorldGrid<std::uint8_t> grid)
{
    std::vector<std::tuple<int, int, int>> cells;
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z)
                if (grid[x][j][z])
                    cells.emplace_back(x, j, z);
    return cells;
}

}  // namespace

TEST(DerivedMaps, FullBoxHasClosedInteriorAndExposedBorder)
{
    AllocateWorldGrids();
    UpdateExposure();
    UpdateShadows();
    int wrong = 0;
    int shadowedBorder = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z) {
                // In a full box only the border is exposed: 1 on the faces and 0 everywhere
                // inside.
                wrong += ExposureGrid[x][j][z] != (IsBorder(x, j, z) ? 1 : 0);
                // Layer 0, x = 0 and z = 0 are never in shadow, however full the box.
                shadowedBorder += (j == 0 || x == 0 || z == 0) && ShadowGrid[x][j][z] != 0;
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shadowedBorder, 0);
    // (1,1,1) has the solid (0,0,0) one diagonal step back, so it is shadowed.
    EXPECT_EQ(ShadowGrid[1][1][1], 1);
}

TEST(DerivedMaps, OneBlockShadowsItsDiagonalOnly)
{
    AllocateWorldGrids();
    EmptyWorld();
    BlockGrid[50][5][50] = 1;
    UpdateShadows();
    std::vector<std::tuple<int, int, int>> expected;
    // The shadow runs one step in x, layer and z at a time, t = 1..8 reaching (58,13,58); the
    // block's own cell is not flagged.
    for (int t = 1; t <= 8; ++t)
        expected.emplace_back(50 + t, 5 + t, 50 + t);
    EXPECT_EQ(FlaggedCells(ShadowGrid), expected);
}

TEST(DerivedMaps, ShadowsAreClearedWhereBlocksWent)
{
    AllocateWorldGrids();
    // Full-box shadows come first, so the second pass must clear them rather than just fail to set
    // them.
    UpdateShadows();
    EmptyWorld();
    UpdateShadows();
    EXPECT_TRUE(FlaggedCells(ShadowGrid).empty());
}

// Emptying one interior cell of a full box opens exactly its face-neighbours
// that are interior cells; the emptied cell itself stays closed.
TEST(DerivedMaps, EmptiedCellExposesItsInteriorNeighbours)
{
    // One hole deep inside and three beside the border, where some face-neighbours are already
    // border cells.
    const std::vector<std::tuple<int, int, int>> holes = {{50, 6, 50}, {1, 1, 1}, {98, 12, 40}, {2, 1, 97}};
    for (const auto& [hx, hj, hz] : holes) {
        AllocateWorldGrids();
        BlockGrid[hx][hj][hz] = 0;
        UpdateExposure();
        std::vector<std::tuple<int, int, int>> expected;
        for (int x = 0; x < WorldWidth; ++x)
            for (int j = 0; j < WorldLayers; ++j)
                for (int z = 0; z < WorldDepth; ++z) {
                    const int steps = std::abs(x - hx) + std::abs(j - hj) + std::abs(z - hz);
                    // The border plus every cell one face-step from the hole; for (1,1,1) the
                    // neighbours at x, layer or z 0 are border already, and the || keeps them from
                    // being listed twice.
                    if (IsBorder(x, j, z) || steps == 1)
                        expected.emplace_back(x, j, z);
                }
        EXPECT_EQ(FlaggedCells(ExposureGrid), expected) << hx << ' ' << hj << ' ' << hz;
        EXPECT_EQ(ExposureGrid[hx][hj][hz], IsBorder(hx, hj, hz) ? 1 : 0);
    }
}

TEST(DerivedMaps, OverhangIsExposedFromBelow)
{
    AllocateWorldGrids();
    BlockGrid[30][8][30] = 0;
    UpdateExposure();
    // (30,7,30) is the face-neighbour directly below the emptied cell; (30,6,30) is two steps away
    // and stays closed.
    EXPECT_EQ(ExposureGrid[30][7][30], 1);
    EXPECT_EQ(ExposureGrid[30][6][30], 0);
}

// The border of ExposureGrid is never written: a value no pass produces stays.
TEST(DerivedMaps, ExposureBorderIsNeverWritten)
{
    AllocateWorldGrids();
    EmptyWorld();
    ExposureGrid[0][5][5] = 7;
    ExposureGrid[5][13][5] = 7;
    ExposureGrid[99][5][99] = 7;
    UpdateExposure();
    EXPECT_EQ(ExposureGrid[0][5][5], 7);
    EXPECT_EQ(ExposureGrid[5][13][5], 7);
    EXPECT_EQ(ExposureGrid[99][5][99], 7);
    ResetWorldGrids();
}

TEST(DerivedMaps, PassesMatchTheCellByCellRulesOnRandomTerrain)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        AllocateWorldGrids();
        RandomTerrain(seed);
        BlockGrid[10][10][10] = -5;  // any nonzero type is solid
        // The oracle is handed the exposure grid as it stands before the pass, because the pass
        // leaves the border cells as they were.
        const std::vector<std::uint8_t> exposure = OracleExposure(Snapshot(ExposureGrid));
        UpdateExposure();
        UpdateShadows();
        EXPECT_EQ(Snapshot(ExposureGrid), exposure) << seed;
        EXPECT_EQ(Snapshot(ShadowGrid), OracleShadows()) << seed;
    }
}
