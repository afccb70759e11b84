/*
 * Checks the start-up contents of the world grids, their x-layer-z memory layout, that a second
 * allocation reuses the storage, and that a default Tint is black.
 */
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

TEST(WorldGrids, StartUpValuesInEveryCell)
{
    AllocateWorldGrids();
    int wrong = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                const Tint t = TintGrid[x][layer][z];
                // The start-up world is all type 1, exposed, unshadowed and white.
                wrong += BlockGrid[x][layer][z] != 1 || ExposureGrid[x][layer][z] != 1 ||
                         ShadowGrid[x][layer][z] != 0 || t.r != 1.0f || t.g != 1.0f || t.b != 1.0f;
            }
    EXPECT_EQ(wrong, 0);
}

TEST(WorldGrids, IndexedXThenLayerThenZ)
{
    AllocateWorldGrids();
    // The corner cells are distinct storage, laid out x outermost, z innermost.
    BlockGrid[0][0][0] = 7;
    BlockGrid[99][13][99] = 9;
    EXPECT_EQ(&BlockGrid[0][0][1] - &BlockGrid[0][0][0], 1);
    EXPECT_EQ(&BlockGrid[0][1][0] - &BlockGrid[0][0][0], WorldDepth);
    EXPECT_EQ(&BlockGrid[1][0][0] - &BlockGrid[0][0][0], WorldLayers * WorldDepth);
    // The last corner at offset WorldCells - 1 puts x outermost, z innermost, and no padding
    // between cells.
    EXPECT_EQ(&BlockGrid[99][13][99] - &BlockGrid[0][0][0], WorldCells - 1);
    EXPECT_EQ(BlockGrid[0][0][0], 7);
    EXPECT_EQ(BlockGrid[99][13][99], 9);
    // A second allocation keeps the storage and restores the start-up values.
    auto* before = BlockGrid;
    // The same pointer after reallocation means earlier pointers into BlockGrid stay valid across
    // AllocateWorldGrids.
    AllocateWorldGrids();
    EXPECT_EQ(BlockGrid, before);
    EXPECT_EQ(BlockGrid[0][0][0], 1);
}

TEST(WorldGrids, TintDefaultsToBlack)
{
    // A default Tint is black, unlike the white that allocation writes into TintGrid.
    const Tint t;
    EXPECT_EQ(t.r, 0.0f);
    EXPECT_EQ(t.g, 0.0f);
    EXPECT_EQ(t.b, 0.0f);
}
