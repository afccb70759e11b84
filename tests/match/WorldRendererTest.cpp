/*
 * Tests a renderer that draws the solid, exposed cells of the world grids around the camera's
 * focus, lit by a head-light over an ambient base. The fixture opens a test window, empties the
 * world, resets the camera and looks down on it. Each test then places blocks, sets the focus,
 * draws, and reads top-face pixels back from the window. The colours and the columns that show
 * then tell the lighting, layering and culling rules apart.
 */
#include "MatchFixtures.h"
#include "match/WorldRenderer.h"
#include "support/TestSupport.h"

#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Light 1's ambient (0.5) and the global ambient (0.2), both on the default
// ambient material (0.2): the colour of a face that gets no diffuse light.
constexpr float AmbientLevel = 0.5f * 0.2f + 0.2f * 0.2f;

// Maps a 0..1 channel to 0..255, rounding to nearest: 0.14 gives 35.7 + 0.5, so 36.
int Level(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

// The 8-bit channels are promoted to int before subtracting, so a negative difference reaches
// std::abs intact.
void ExpectColourNear(sf::Color actual, int r, int g, int b, int tolerance)
{
    EXPECT_LE(std::abs(actual.r - r), tolerance) << "red " << int(actual.r) << " expected " << r;
    EXPECT_LE(std::abs(actual.g - g), tolerance) << "green " << int(actual.g) << " expected " << g;
    EXPECT_LE(std::abs(actual.b - b), tolerance) << "blue " << int(actual.b) << " expected " << b;
}

class WorldRendererTest : public ::testing::Test {
protected:
    // Clearing after the camera is placed makes each test start from a black frame, so any lit
    // pixel comes from its own draw.
    void SetUp() override
    {
        OpenTestWindow();
        ClearWorld();
        SceneCamera = Camera();
        LookDownOnWorld();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Puts the default camera back so a focus set here does not carry into later tests.
    void TearDown() override { SceneCamera = Camera(); }

    // Clears before every draw, so columns lit at an earlier focus cannot pass for columns drawn
    // at this one.
    void DrawWithFocus(float focusX, float focusZ)
    {
        SceneCamera.FocusX = focusX;
        SceneCamera.FocusZ = focusZ;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawWorld();
    }
};

}  // namespace

// Read together, the cases give a strict window focus − 60 < index < focus + 30. At focus 130,
// column 70 is out and 71 is in. At focus 50.5, column 80 is in because 80 < 80.5.
TEST(InCullingWindow, BoundsAreStrictAndInDouble)
{
    struct Case {
        int index;
        float focus;
        bool inside;
    };
    const Case cases[] = {
        {0, 0.0f, true},     {29, 0.0f, true},    {30, 0.0f, false},  {-60, 0.0f, false},
        {0, 50.0f, true},    {79, 50.0f, true},   {80, 50.0f, false}, {80, 50.5f, true},
        {81, 50.5f, false},  {99, 158.9f, true},  {99, 159.0f, false}, {0, -29.5f, true},
        {0, -30.0f, false},  {99, 69.0f, false}, {70, 130.0f, false}, {71, 130.0f, true},
        // In float, 1e-7 + 30 rounds to 30 and would leave column 30 out.
        {30, 1e-7f, true},
    };
    // The focus is put into each failure message, so a failing bound shows which side broke.
    for (const Case& c : cases)
        EXPECT_EQ(InCullingWindow(c.index, c.focus), c.inside) << "index " << c.index << " focus " << c.focus;
}

TEST_F(WorldRendererTest, LitBlockShowsItsTint)
{
    // The top face should come out as ambient plus full tint: 0.14 + 0.8 = 0.94, or 240, within 3
    // levels.
    PlaceBlock(50, 0, 50, Tint{0.8f, 0.6f, 0.4f});
    DrawWithFocus(50.0f, 50.0f);
    // Straight below the eye the head-light falls square on the top face.
    ExpectColourNear(TopFaceColour(50, 50), Level(AmbientLevel + 0.8f), Level(AmbientLevel + 0.6f),
                     Level(AmbientLevel + 0.4f), 3);
}

TEST_F(WorldRendererTest, ShadowedBlockGetsHalfTheDiffuse)
{
    // The last argument marks the block shadowed, halving its diffuse, so red becomes 0.14 + 0.4 =
    // 0.54, or 138.
    PlaceBlock(50, 0, 50, Tint{0.8f, 0.6f, 0.4f}, true);
    DrawWithFocus(50.0f, 50.0f);
    ExpectColourNear(TopFaceColour(50, 50), Level(AmbientLevel + 0.4f), Level(AmbientLevel + 0.3f),
                     Level(AmbientLevel + 0.2f), 3);

    // The material left after drawing is the halved tint with alpha 1, checked directly against
    // OpenGL state.
    GLfloat diffuse[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.4f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.3f);
    EXPECT_FLOAT_EQ(diffuse[2], 0.2f);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
}

TEST_F(WorldRendererTest, BlackBlockStillShowsTheAmbientLight)
{
    PlaceBlock(50, 0, 50, Tint{0.0f, 0.0f, 0.0f});
    DrawWithFocus(50.0f, 50.0f);
    // A zero tint leaves only the 0.14 base, or 36 per channel, within 2.
    const int ambient = Level(AmbientLevel);
    ExpectColourNear(TopFaceColour(50, 50), ambient, ambient, ambient, 2);
}

// A cell is drawn only when both its block value and its exposure value are nonzero.
TEST_F(WorldRendererTest, OnlySolidExposedCellsAreDrawn)
{
    PlaceBlock(40, 0, 40, Tint{1.0f, 1.0f, 1.0f});
    ExposureGrid[40][0][40] = 0;  // solid but buried
    PlaceBlock(45, 0, 45, Tint{1.0f, 1.0f, 1.0f});
    BlockGrid[45][0][45] = 0;  // exposed but empty
    PlaceBlock(42, 0, 42, Tint{1.0f, 1.0f, 1.0f});
    BlockGrid[42][0][42] = 3;  // any material number is solid
    DrawWithFocus(50.0f, 50.0f);
    EXPECT_TRUE(IsBlack(TopFaceColour(40, 40)));
    EXPECT_TRUE(IsBlack(TopFaceColour(45, 45)));
    EXPECT_FALSE(IsBlack(TopFaceColour(42, 42)));
}

TEST_F(WorldRendererTest, LowerLayersSitBelowTheTop)
{
    // A block on layer 3 spans y from -3 to -2: its top face is at y = -2.
    PlaceBlock(30, 3, 30, Tint{0.0f, 1.0f, 0.0f});
    DrawWithFocus(50.0f, 50.0f);
    const sf::Vector2i pixel = ProjectToWindow(30.5f, -2.0f, 30.5f);
    const sf::Color colour = ReadPixel(pixel.x, pixel.y);
    EXPECT_GT(colour.g, 200);
    EXPECT_LT(colour.r, 60);
}

TEST_F(WorldRendererTest, CullingWindowFollowsTheFocus)
{
    // Filling every column of layer 0 makes any column the window skips show black.
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            PlaceBlock(x, 0, z, Tint{1.0f, 1.0f, 1.0f});

    struct Case {
        float focus;  // both FocusX and FocusZ
        int first;    // the drawn columns, along x and along z
        int last;
    };
    const Case cases[] = {
        {0.0f, 0, 29},      // a match's first frame
        {50.0f, 0, 79},     // the start point
        {50.5f, 0, 80},     // fractional: 80 < 80.5
        {130.0f, 71, 99},
        {158.5f, 99, 99},
        {-29.5f, 0, 0},
    };
    // Each focus is set on both axes, and one row and one column through the first drawn index are
    // checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        DrawWithFocus(c.focus, c.focus);
        for (int i = 0; i < WorldWidth; ++i) {
            const bool drawn = i >= c.first && i <= c.last;
            EXPECT_EQ(!IsBlack(TopFaceColour(i, c.first)), drawn) << "column x " << i << " z " << c.first;
            EXPECT_EQ(!IsBlack(TopFaceColour(c.first, i)), drawn) << "column x " << c.first << " z " << i;
        }
    }

    // Far enough off the world in either direction nothing is drawn at all.
    const float emptyFocus[] = {159.0f, 200.0f, -30.0f};
    for (const float focus : emptyFocus) {
        DrawWithFocus(focus, 50.0f);
        // The whole window is scanned, because any pixel at all would mean something was drawn.
        const sf::Image image = ReadWindow();
        bool anyLit = false;
        for (unsigned int y = 0; y < image.getSize().y && !anyLit; ++y)
            for (unsigned int x = 0; x < image.getSize().x && !anyLit; ++x)
                anyLit = !IsBlack(image.getPixel(x, y));
        EXPECT_FALSE(anyLit) << "focus x " << focus;
    }
}
