// The committed level files: the game's exact save format, values 0..3, every
// start on ground and able to walk to every other start, cover to fight
// behind, and byte-identical to what the level builders make today.
#include "levels/LevelBuilders.h"
#include "support/TestSupport.h"
#include "world/LevelFile.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

struct MapCase {
    const char* File;
    levels::Level (*Build)();
};

const MapCase Maps[] = {
    {"canyon.txt", levels::BuildCanyon},
    {"ice.txt", levels::BuildIce},
    {"island.txt", levels::BuildIsland},
};

void PrintTo(const MapCase& map, std::ostream* out) { *out << map.File; }

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string LevelPath(const MapCase& map)
{
    return std::string(BRIMOLUND_SOURCE_DIR) + "/data/levels/" + map.File;
}

class LevelFile : public testing::TestWithParam<MapCase> {};

TEST_P(LevelFile, IsInTheSaveFormatWithValuesZeroToThree)
{
    const std::string bytes = ReadBytes(LevelPath(GetParam()));
    ASSERT_EQ(bytes.size(), 280000u) << "140,000 single digits, each followed by one space";
    for (size_t i = 0; i < bytes.size(); i += 2) {
        ASSERT_TRUE(bytes[i] >= '0' && bytes[i] <= '3') << "value at byte " << i;
        ASSERT_EQ(bytes[i + 1], ' ') << "separator at byte " << i + 1;
    }
    levels::Level level;
    ASSERT_TRUE(level.FromText(bytes));
    EXPECT_EQ(level.ToText(), bytes);
}

TEST_P(LevelFile, TheGameLoadsAndSavesItByteForByte)
{
    AllocateWorldGrids();
    const std::string path = LevelPath(GetParam());
    const ScopedWorkingDir inTemp(MakeTempDir("level-save"));
    LoadLevel(path);
    SaveLevel();
    EXPECT_TRUE(ReadBytes(SavedLevelPath) == ReadBytes(path));
}

TEST_P(LevelFile, EveryStartWalksToEveryOther)
{
    levels::Level level;
    ASSERT_TRUE(level.ReadFile(LevelPath(GetParam())));
    EXPECT_EQ(levels::WalkingFaults(level), "");
}

TEST_P(LevelFile, OffersCoverNearEveryStart)
{
    // A bullet flies two layers above the shooter's ground and strikes ground
    // two or more layers higher. Around each start, some column within 15
    // cells must stand that high above a neighbour that a figure can reach.
    levels::Level level;
    ASSERT_TRUE(level.ReadFile(LevelPath(GetParam())));
    for (const levels::Column& start : levels::StartColumns) {
        int coverColumns = 0;
        for (int x = start.X - 15; x <= start.X + 15; ++x)
            for (int z = start.Z - 15; z <= start.Z + 15; ++z) {
                if (x < 1 || x > levels::Width - 2 || z < 1 || z > levels::Depth - 2)
                    continue;
                const int top = level.GroundLayer(x, z);
                if (level.GroundLayer(x + 1, z) - top >= 2 || level.GroundLayer(x, z + 1) - top >= 2 ||
                    level.GroundLayer(x - 1, z) - top >= 2 || level.GroundLayer(x, z - 1) - top >= 2)
                    ++coverColumns;
            }
        EXPECT_GE(coverColumns, 20) << "around (" << start.X << ", " << start.Z << ")";
    }
}

TEST_P(LevelFile, IsWhatTheLevelBuilderMakes)
{
    EXPECT_TRUE(GetParam().Build().ToText() == ReadBytes(LevelPath(GetParam())))
        << "run tools/make-assets to rebuild " << GetParam().File;
}

INSTANTIATE_TEST_SUITE_P(Maps, LevelFile, testing::ValuesIn(Maps),
                         [](const testing::TestParamInfo<MapCase>& param) {
                             std::string name = param.param.File;
                             return name.substr(0, name.find('.'));
                         });

TEST(WalkingCheck, StopsAtAClimbOfThreeLayersAndAllowsAnyDrop)
{
    // Flat ground at layer 10, a wall of layer 7 across x = 20 (three layers
    // up): the east cannot be reached from the west, while a start on the
    // wall can drop down on both sides.
    levels::Level level;
    for (int x = 0; x < levels::Width; ++x)
        for (int z = 0; z < levels::Depth; ++z)
            level.FillColumn(x, z, x == 20 ? 7 : 10, [](int) { return 1; });
    const std::vector<bool> fromWest = levels::ReachableColumns(level, {10, 50});
    EXPECT_TRUE(fromWest[10 * levels::Depth + 99]);
    EXPECT_FALSE(fromWest[20 * levels::Depth + 50]);
    EXPECT_FALSE(fromWest[50 * levels::Depth + 50]);
    const std::vector<bool> fromWall = levels::ReachableColumns(level, {20, 50});
    EXPECT_TRUE(fromWall[10 * levels::Depth + 50]);
    EXPECT_TRUE(fromWall[50 * levels::Depth + 50]);
    EXPECT_NE(levels::WalkingFaults(level), "");

    // Two layers up is a climb a figure makes.
    for (int z = 0; z < levels::Depth; ++z)
        level.FillColumn(20, z, 8, [](int) { return 1; });
    EXPECT_EQ(levels::WalkingFaults(level), "");
}

TEST(WalkingCheck, ReportsAStartWithoutGround)
{
    levels::Level level;
    for (int x = 0; x < levels::Width; ++x)
        for (int z = 0; z < levels::Depth; ++z)
            level.FillColumn(x, z, 13, [](int) { return 3; });
    EXPECT_EQ(levels::WalkingFaults(level), "");
    for (int layer = 0; layer < levels::Layers; ++layer)
        level.Set(90, layer, 50, 0);
    EXPECT_NE(levels::WalkingFaults(level).find("(90, 50) has no ground"), std::string::npos);
}

}  // namespace
