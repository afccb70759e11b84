// World snapshots against whole copies of the grids: whatever craters come
// between a Save and a Restore, the grids come back cell for cell, with two
// snapshots alive at once, each told of the other's restores; and the
// renderer is told what a restore changed.
#include "world/WorldSnapshot.h"

#include "world/DerivedMaps.h"
#include "world/TerrainEdits.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include "world/WorldOracles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct GridsNow {
    std::vector<std::int32_t> Blocks = Snapshot(BlockGrid);
    std::vector<std::uint8_t> Exposure = Snapshot(ExposureGrid);
    std::vector<std::uint8_t> Shadow = Snapshot(ShadowGrid);
    bool operator==(const GridsNow&) const = default;
};

void Craters(std::mt19937& random, int count)
{
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random() % WorldWidth);
        const int layer = static_cast<int>(random() % WorldLayers);
        const int z = static_cast<int>(random() % WorldDepth);
        const float radius = random() % 2 ? 3.0f : 10.0f;
        UpdateDerivedMaps(CarveCrater(x, layer, z, radius));
    }
}

void FreshTerrain(unsigned seed)
{
    AllocateWorldGrids();
    RandomTerrain(seed);
    UpdateExposure();
    UpdateShadows();
}

}  // namespace

TEST(WorldSnapshot, PutsBackEveryCellWhateverCameBetween)
{
    std::mt19937 random(5);
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        FreshTerrain(seed);
        WorldSnapshot snapshot;
        snapshot.Save();
        const GridsNow saved;
        for (int round = 0; round < 5; ++round) {
            Craters(random, 1 + static_cast<int>(random() % 6));
            snapshot.Restore();
            ASSERT_TRUE(GridsNow() == saved) << "round " << round;
        }
        // Saved anew after more craters: the new state is the one put back.
        Craters(random, 3);
        snapshot.Save();
        const GridsNow later;
        Craters(random, 3);
        snapshot.Restore();
        EXPECT_TRUE(GridsNow() == later);
    }
}

TEST(WorldSnapshot, TwoSnapshotsEachLearnOfTheOthersRestore)
{
    FreshTerrain(9);
    std::mt19937 random(9);
    WorldSnapshot older;
    older.Save();
    const GridsNow atOlder;
    Craters(random, 4);
    WorldSnapshot newer;
    newer.Save();
    const GridsNow atNewer;
    older.Restore();  // back before the four craters: `newer` must copy them back
    ASSERT_TRUE(GridsNow() == atOlder);
    newer.Restore();
    EXPECT_TRUE(GridsNow() == atNewer);
    older.Restore();
    EXPECT_TRUE(GridsNow() == atOlder);
}

TEST(WorldSnapshot, ARestoreTellsTheRendererWhatChanged)
{
    FreshTerrain(3);
    WorldSnapshot snapshot;
    snapshot.Save();
    UpdateDerivedMaps(CarveCrater(40, 3, 60, 3.0f));
    TakeWorldChanges();
    snapshot.Restore();
    const WorldRegion told = TakeWorldChanges();
    EXPECT_TRUE(told.Contains(40, 3, 60));
    EXPECT_FALSE(told.Contains(0, 0, 0)) << "only the crater's part";
    snapshot.Restore();
    EXPECT_TRUE(TakeWorldChanges().IsEmpty()) << "nothing changed since";
}
