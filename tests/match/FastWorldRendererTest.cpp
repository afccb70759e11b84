#include "MatchFixtures.h"
#include "world/MapRecipes.h"
#include "match/FastWorldRenderer.h"
#include "match/WorldRenderer.h"
#include "support/TestSupport.h"
#include "world/DerivedMaps.h"
#include "world/TerrainEdits.h"
#include "world/WorldChanges.h"

#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

// The fast renderer must draw the reference's picture. Both light the same
// corners with the same normals and colours, but the reference moves each
// block by its own model-view (the camera times a translation, rounded in
// float) where the fast one moves world positions by the camera alone, so
// eye-space positions differ in the last bits of a float. Two things follow,
// and they are the whole allowed difference:
// - a lit colour may differ by a level or two on a channel (rounding);
// - where a block edge falls within that rounding of a pixel centre, the
//   pixel may go to the other face. Above all the reference's neighbouring
//   blocks do not share their edge vertices exactly, and now and then leave
//   a one-pixel crack that the fast renderer's shared vertices close; at a
//   grazing view an edge can move by one pixel along a short run.
// So: every pixel within MaxLevelDifference, except lines one pixel thin (no
// 2 x 2 square of such pixels), at most MaxEdgePixels of them in a frame
// (0.0125 % of the window). A missing or extra face would show as a patch.
namespace {

constexpr int MaxLevelDifference = 2;
constexpr int MaxEdgePixels = 60;

struct PictureDifference {
    int Pixels = 0;   // pixels off by more than MaxLevelDifference
    int Patches = 0;  // 2 x 2 squares of such pixels
    int Largest = 0;  // the largest channel difference anywhere
};

int ChannelDifference(sf::Color a, sf::Color b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

PictureDifference Compare(const sf::Image& reference, const sf::Image& fast)
{
    const unsigned int width = reference.getSize().x;
    const unsigned int height = reference.getSize().y;
    std::vector<bool> off(static_cast<std::size_t>(width) * height, false);
    PictureDifference difference;
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x) {
            const int channel = ChannelDifference(reference.getPixel(x, y), fast.getPixel(x, y));
            difference.Largest = std::max(difference.Largest, channel);
            if (channel > MaxLevelDifference) {
                off[static_cast<std::size_t>(y) * width + x] = true;
                ++difference.Pixels;
            }
        }
    for (unsigned int y = 0; y + 1 < height; ++y)
        for (unsigned int x = 0; x + 1 < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (off[at] && off[at + 1] && off[at + width] && off[at + width + 1])
                ++difference.Patches;
        }
    return difference;
}

void LookAtFocus(float focusX, float focusZ)
{
    SceneCamera = Camera();
    SceneCamera.FocusX = focusX;
    SceneCamera.FocusZ = focusZ;
    SceneCamera.Centre = Vec3{focusX, 0.0f, focusZ};
    SceneCamera.Eye = Vec3{focusX + 10.0f, 30.0f, focusZ + 10.0f};
}

sf::Image DrawReference()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawWorld();
    return ReadWindow();
}

sf::Image DrawFast()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawWorldFast();
    return ReadWindow();
}

// Draws both at the current camera and checks the pictures agree.
void ExpectSamePicture(const std::string& what)
{
    SCOPED_TRACE(what);
    const PictureDifference difference = Compare(DrawReference(), DrawFast());
    EXPECT_LE(difference.Pixels, MaxEdgePixels) << "largest channel difference " << difference.Largest;
    EXPECT_EQ(difference.Patches, 0);
}

// The focus points: start views, fractional ones, and the culling window's
// edges on both sides of whole numbers.
const float FocusPoints[][2] = {
    {50.0f, 50.0f},  {50.5f, 50.5f},   {0.0f, 0.0f},     {10.25f, 80.75f}, {80.0f, 20.0f},
    {49.999f, 50.001f}, {99.0f, 99.0f}, {-29.5f, 40.0f}, {158.5f, 60.0f},   {129.9f, 30.1f},
    {30.0f, 130.0f}, {65.4f, 12.6f},   {-10.0f, -10.0f}, {90.5f, 55.5f},
};

void ExpectSameAtEveryFocus(const std::string& world)
{
    for (const auto& focus : FocusPoints) {
        LookAtFocus(focus[0], focus[1]);
        ExpectSamePicture(world + " focus " + std::to_string(focus[0]) + ", " + std::to_string(focus[1]));
    }
    // A match's first frame: from (100, 0, 100) towards the origin.
    SceneCamera = Camera();
    SceneCamera.Eye = Vec3{100.0f, 0.0f, 100.0f};
    ExpectSamePicture(world + " first frame");
}

// A crater as the game makes one, with its derived maps.
void Carve(int x, int layer, int z, float radius)
{
    UpdateDerivedMaps(CarveCrater(x, layer, z, radius));
}

class FastWorldRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenTestWindow();
        ClearWorld();
        ForgetWorldGeometry();
    }

    // After the test wrote the grids itself.
    void Rebuild() { ForgetWorldGeometry(); }
    void TearDown() override { SceneCamera = Camera(); }
};

}  // namespace

TEST_F(FastWorldRendererTest, DrawsTheReferencePictureOfAHillyWorld)
{
    BuildHillyTestWorld();
    ExpectSameAtEveryFocus("hills");
    // Craters, one after another, with their new open faces and shadows.
    Carve(50, 2, 50, 3.0f);
    Carve(40, 0, 45, 10.0f);
    Carve(0, 5, 99, 6.0f);
    ExpectSameAtEveryFocus("hills after craters");
}

// The faces across the culling window's edges follow a change of the world
// under a still view: the match's first view, whose eye lies beyond the
// window's +x edge, then a crater on that edge.
TEST_F(FastWorldRendererTest, EdgeFacesFollowAChangeUnderAStillView)
{
    BuildHillyTestWorld();
    SceneCamera = Camera();
    SceneCamera.Eye = Vec3{100.0f, 0.0f, 100.0f};
    ExpectSamePicture("the first view");
    int lastStrip = 0;
    for (int x = 0; x < WorldWidth; ++x)
        if (InCullingWindow(x, SceneCamera.FocusX))
            lastStrip = x;
    Carve(lastStrip, 7, 10, 6.0f);
    ExpectSamePicture("a crater on the window's edge");
}

TEST_F(FastWorldRendererTest, DrawsTheReferencePictureOfRandomFlags)
{
    // Random blocks, tints and shadows, and buried blocks flagged exposed at
    // random, make every face case occur. What the world always keeps holds
    // here too: a block on the grid's border or next to an empty cell is
    // exposed.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coin(0, 3);
    std::uniform_real_distribution<float> colour(0.0f, 1.0f);
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                BlockGrid[x][layer][z] = coin(random) == 0 ? 0 : 1 + coin(random) % 3;
                ExposureGrid[x][layer][z] = coin(random) == 0 ? 1 : 0;
                ShadowGrid[x][layer][z] = coin(random) == 0 ? 1 : 0;
                TintGrid[x][layer][z] = Tint{colour(random), colour(random), colour(random)};
            }
    auto empty = [](int x, int layer, int z) {
        return x < 0 || x >= WorldWidth || layer < 0 || layer >= WorldLayers || z < 0 || z >= WorldDepth ||
               BlockGrid[x][layer][z] == 0;
    };
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z)
                if (empty(x + 1, layer, z) || empty(x - 1, layer, z) || empty(x, layer + 1, z) ||
                    empty(x, layer - 1, z) || empty(x, layer, z + 1) || empty(x, layer, z - 1))
                    ExposureGrid[x][layer][z] = 1;
    Rebuild();
    ExpectSameAtEveryFocus("random");
}

TEST_F(FastWorldRendererTest, DrawsTheReferencePictureOfABuriedWorld)
{
    // Mostly solid ground with a few caves: many sealed blocks, so faces
    // towards them matter, and from the first frame's eye outside the window
    // the cut through the ground is seen.
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                BlockGrid[x][layer][z] = layer == 0 && (x * 7 + z * 3) % 11 == 0 ? 0 : 1;
                ExposureGrid[x][layer][z] = 1;
                TintGrid[x][layer][z] = Tint{0.3f + 0.05f * static_cast<float>(layer % 4), 0.6f, 0.4f};
            }
    DeriveTestMaps();
    Carve(60, 6, 40, 4.0f);
    Carve(20, 13, 20, 5.0f);
    Rebuild();
    ExpectSameAtEveryFocus("buried");
}

TEST_F(FastWorldRendererTest, DrawsTheReferencePictureOfEveryMap)
{
    const MapRecipe* recipes[] = {&CanyonRecipe, &IceRecipe, &IslandRecipe};
    for (const MapRecipe* recipe : recipes) {
        if (!LoadTestMap(*recipe))
            FAIL() << "cannot load " << recipe->LevelFile;
        ForgetWorldGeometry();
        ExpectSameAtEveryFocus(recipe->LevelFile);
        Carve(static_cast<int>(recipe->StartX) - 5, 1, static_cast<int>(recipe->StartZ) - 5, 3.0f);
        Carve(static_cast<int>(recipe->StartX) + 10, 4, static_cast<int>(recipe->StartZ), 10.0f);
        LookAtFocus(recipe->StartX, recipe->StartZ);
        ExpectSamePicture(std::string(recipe->LevelFile) + " after craters");
    }
}

TEST_F(FastWorldRendererTest, RebuildsOnlyTheStripsAroundAChange)
{
    BuildHillyTestWorld();
    LookAtFocus(50.0f, 50.0f);
    DrawFast();
    EXPECT_EQ(LastRebuiltStrips(), WorldWidth);
    DrawFast();
    EXPECT_EQ(LastRebuiltStrips(), 0);
    LookAtFocus(57.5f, 43.5f);  // moving the view rebuilds nothing
    DrawFast();
    EXPECT_EQ(LastRebuiltStrips(), 0);

    // x 28..32 change, and the shadows they cast along the light's diagonal
    // towards +x; faces two strips away depend on them.
    Carve(30, 1, 30, 3.0f);
    DrawFast();
    EXPECT_GE(LastRebuiltStrips(), 9);
    EXPECT_LE(LastRebuiltStrips(), 9 + WorldLayers + 2);

    ShadowGrid[70][3][20] = ShadowGrid[70][3][20] != 0 ? 0 : 1;
    NoteWorldChange(WorldRegion{70, 70, 3, 3, 20, 20});
    DrawFast();
    EXPECT_EQ(LastRebuiltStrips(), 5);
    ExpectSamePicture("after a shadow flag changed");
}

TEST_F(FastWorldRendererTest, DrawsOnlyFacesNotSharedWithAnotherDrawnBlock)
{
    // A 3 x 3 x 3 cube of exposed blocks, seen from above its +x, +z corner:
    // of its outer faces only the three sides that face the eye are sent,
    // 9 quads each; none of the faces between its blocks.
    for (int x = 40; x < 43; ++x)
        for (int layer = 0; layer < 3; ++layer)
            for (int z = 40; z < 43; ++z)
                PlaceBlock(x, layer, z, Tint{1.0f, 1.0f, 1.0f});
    LookAtFocus(41.0f, 41.0f);
    DrawFast();
    EXPECT_EQ(LastDrawnQuads(), 3 * 9);
    ExpectSamePicture("cube");
}

TEST_F(FastWorldRendererTest, LeavesNoArrayEnabledForThe2DDrawing)
{
    BuildHillyTestWorld();
    LookAtFocus(50.0f, 50.0f);
    DrawFast();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}
