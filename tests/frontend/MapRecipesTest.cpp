/*
 * Checks the three map recipes: their table values, and what ApplyRecipe leaves in BlockGrid and
 * TintGrid. Each test gets a new temporary data directory holding one patterned level under three
 * names. Every tint cell is set to a marker colour first, so after a recipe runs each cell must
 * hold either its file's block type and a shade of the recipe's tint for that slot, or the
 * untouched marker. Counting wrong cells instead of asserting per cell keeps a failure to one
 * line.
 */
#include "world/MapRecipes.h"
#include "support/TestSupport.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct Colour {
    float R;
    float G;
    float B;
};

// Asserting the size first stops the loop from indexing past either vector; the trace names the
// tint that differs.
void ExpectTints(const MapRecipe& recipe, const std::vector<MaterialTint>& expected)
{
    ASSERT_EQ(recipe.Tints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tint " << i);
        EXPECT_EQ(recipe.Tints[i].Slot, expected[i].Slot);
        EXPECT_FLOAT_EQ(recipe.Tints[i].R, expected[i].R);
        EXPECT_FLOAT_EQ(recipe.Tints[i].G, expected[i].G);
        EXPECT_FLOAT_EQ(recipe.Tints[i].B, expected[i].B);
    }
}

// The block type the fixture level holds in a cell: every type in every
// layer, in a pattern no operation produces by accident.
int FixtureType(int x, int layer, int z) { return (x * 7 + layer * 3 + z) % 4; }

// Writes the fixture as a level file: x outermost, then the layer, then z.
void WriteFixtureLevel(const std::filesystem::path& path)
{
    // The levels directory is created first, because it does not exist in a new temporary
    // directory.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path);
    // The same nesting order as the reader expects: x outermost, then layer, then z, each value
    // followed by a blank.
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z)
                out << FixtureType(x, layer, z) << ' ';
}

// A colour no recipe gives, to see which cells a recipe leaves alone.
constexpr Tint Marker{0.123f, 0.456f, 0.789f};

void MarkEveryTint()
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z)
                TintGrid[x][layer][z] = Marker;
}

// Exact float comparison works here because a cell left alone still holds the very values
// MarkEveryTint copied into it.
bool IsMarker(const Tint& t) { return t.r == Marker.r && t.g == Marker.g && t.b == Marker.b; }

// TintMaterial adds up to 99 steps of 0.0005 to each channel.
bool IsShadeOf(const Tint& t, const MaterialTint& base)
{
    // Up to 99 steps of 0.0005 make at most 0.0495; the extra 0.0001 allows for float rounding, so
    // for a base red of 0.61 any red from 0.61 to 0.6596 passes.
    const auto within = [](float value, float low) { return value >= low && value <= low + 0.0496f; };
    return within(t.r, base.R) && within(t.g, base.G) && within(t.b, base.B);
}

class MapRecipesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new directory per test, so no test reads another's level files.
        Dir = MakeTempDir("recipes");
        for (const char* name : {"canyon", "ice", "island"})
            WriteFixtureLevel(Dir / "levels" / (std::string(name) + ".txt"));
        // The grids are allocated before MarkEveryTint writes the marker into every TintGrid cell.
        AllocateWorldGrids();
        MarkEveryTint();
    }

    std::filesystem::path Dir;
};

}  // namespace

TEST(MapRecipeTable, ThreeMapsAsDesigned)
{
    // The double slash is part of the recipe's level path as stored, so it is compared exactly.
    EXPECT_STREQ(CanyonRecipe.LevelFile, "levels//canyon.txt");
    EXPECT_FALSE(CanyonRecipe.Flooded);
    ExpectTints(CanyonRecipe, {{1, 0.61f, 0.35f, 0.24f}, {2, 0.0f, 0.4f, 0.0f}, {3, 0.4f, 0.4f, 0.4f}});

    EXPECT_STREQ(IceRecipe.LevelFile, "levels//ice.txt");
    EXPECT_FALSE(IceRecipe.Flooded);
    ExpectTints(IceRecipe, {{3, 0.0f, 0.0f, 0.5f}, {1, 0.9f, 0.9f, 0.9f}});

    EXPECT_STREQ(IslandRecipe.LevelFile, "levels//island.txt");
    EXPECT_TRUE(IslandRecipe.Flooded);
    EXPECT_FLOAT_EQ(IslandRecipe.FloodLayer, 10.0f);
    ExpectTints(IslandRecipe, {{1, 0.0f, 0.6f, 0.0f}, {2, 0.89f, 0.66f, 0.48f}, {3, 0.0f, 0.0f, 0.5f}});

    for (const MapRecipe* recipe : {&CanyonRecipe, &IceRecipe, &IslandRecipe}) {
        EXPECT_FLOAT_EQ(recipe->StartX, 50.0f);
        EXPECT_FLOAT_EQ(recipe->StartZ, 50.0f);
    }
}

TEST_F(MapRecipesTest, CanyonColoursEverySlotAndNoEmptyCell)
{
    // Makes Dir the data directory for this test's scope, where SetUp wrote levels/canyon.txt.
    ScopedDataDirectory inDir(Dir);
    ApplyRecipe(CanyonRecipe);
    int wrong = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                const int type = FixtureType(x, layer, z);
                const Tint& t = TintGrid[x][layer][z];
                wrong += BlockGrid[x][layer][z] != type;
                // Canyon's tints list slots 1, 2 and 3 in order, so block type n finds its tint at
                // index n - 1; type 2, for example, must be a shade of Tints[1] (0.0, 0.4, 0.0).
                wrong += type == 0 ? !IsMarker(t) : !IsShadeOf(t, CanyonRecipe.Tints[type - 1]);
            }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MapRecipesTest, IceLeavesSlotTwoAsItWas)
{
    ScopedDataDirectory inDir(Dir);
    ApplyRecipe(IceRecipe);
    // Ice lists slot 3 before slot 1, so its tints are written out here rather than found by type
    // - 1.
    const MaterialTint white{1, 0.9f, 0.9f, 0.9f};
    const MaterialTint blue{3, 0.0f, 0.0f, 0.5f};
    int wrong = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                const Tint& t = TintGrid[x][layer][z];
                switch (FixtureType(x, layer, z)) {
                case 1: wrong += !IsShadeOf(t, white); break;
                case 3: wrong += !IsShadeOf(t, blue); break;
                default: wrong += !IsMarker(t); break;  // empty cells and slot 2
                }
            }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MapRecipesTest, IslandFloodsItsLowestLayersBeforeTheTints)
{
    ScopedDataDirectory inDir(Dir);
    // Island is flooded from layer 10, so the expected type there is water (3) whatever
    // FixtureType gives.
    ApplyRecipe(IslandRecipe);
    int wrong = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                // Layers 10 to 13 are water whatever the file held there,
                // and coloured as water.
                const int type = layer >= 10 ? 3 : FixtureType(x, layer, z);
                const Tint& t = TintGrid[x][layer][z];
                wrong += BlockGrid[x][layer][z] != type;
                // Island's tints are in slot order, so water (type 3) must be a shade of Tints[2],
                // (0.0, 0.0, 0.5).
                wrong += type == 0 ? !IsMarker(t) : !IsShadeOf(t, IslandRecipe.Tints[type - 1]);
            }
    EXPECT_EQ(wrong, 0);
}
