/*
 * Helpers for the match drawing tests: they fill the global world grids (cleared, block by block,
 * as generated hills or from a map recipe), derive the exposure and shadow maps, aim the camera
 * and sample pixels, read the window title through X, and resize the window only once X confirms
 * it. CanyonMatchTest's SetUp and TearDown use them to give each match test a loaded Canyon and to
 * restore the seams, clock, input and bullets afterwards.
 */
#include "MatchFixtures.h"

#include "combat/Bullet.h"
#include "world/MapRecipes.h"
#include "match/FrameClock.h"
#include "match/MatchLoop.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#include <SFML/OpenGL.hpp>
#include <GL/glu.h>

#include <vector>

void ClearWorld()
{
    // The grids must be allocated before any cell below is written.
    AllocateWorldGrids();
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                BlockGrid[x][layer][z] = 0;
                ExposureGrid[x][layer][z] = 0;
                ShadowGrid[x][layer][z] = 0;
                TintGrid[x][layer][z] = Tint{1.0f, 1.0f, 1.0f};
            }
}

void PlaceBlock(int x, int layer, int z, Tint tint, bool shadowed)
{
    BlockGrid[x][layer][z] = 1;
    ExposureGrid[x][layer][z] = 1;
    ShadowGrid[x][layer][z] = shadowed ? 1 : 0;
    TintGrid[x][layer][z] = tint;
}

void LookDownOnWorld()
{
    // Up is -z because the view runs straight down the y axis, and an up along that line would
    // give no orientation.
    SceneCamera.Eye = Vec3{50.0f, 170.0f, 50.0f};
    SceneCamera.Centre = Vec3{50.0f, 0.0f, 50.0f};
    SceneCamera.Up = Vec3{0.0f, 0.0f, -1.0f};
}

sf::Color TopFaceColour(int x, int z)
{
    // Height 1.0 at the column's centre is the middle of the layer-0 block's top face.
    const sf::Vector2i pixel = ProjectToWindow(static_cast<float>(x) + 0.5f, 1.0f, static_cast<float>(z) + 0.5f);
    return ReadPixel(pixel.x, pixel.y);
}

bool IsBlack(sf::Color colour) { return colour.r == 0 && colour.g == 0 && colour.b == 0; }

#include "platform/SharedObjects.h"

#include <X11/Xlib.h>

std::string WindowTitle()
{
    Display* display = XOpenDisplay(nullptr);
    // Without a display or a window the title is empty.
    if (!display || !MainWindow)
        return "";
    char* name = nullptr;
    std::string title;
    // The name is copied and freed only when XFetchName succeeds and hands back a string.
    if (XFetchName(display, MainWindow->getSystemHandle(), &name) && name) {
        title = name;
        XFree(name);
    }
    XCloseDisplay(display);
    return title;
}

#include "world/MapRecipes.h"
#include "world/DerivedMaps.h"

#include <cmath>

void DeriveTestMaps()
{
    UpdateExposure();
    UpdateShadows();
}

void BuildHillyTestWorld()
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z) {
            // At x = 0, z = 0 this gives 4 + 3 = 7, so layers 0 to 6 are empty and layer 7 up is
            // solid; the sum ranges over -2 to 10, clamped at 0.
            const int ground = std::max(0, 4 + static_cast<int>(3.0 * std::sin(x * 0.15) + 3.0 * std::cos(z * 0.12)));
            for (int layer = 0; layer < WorldLayers; ++layer) {
                ExposureGrid[x][layer][z] = 1;
                // Materials: 1 up to layer 8, 2 for layers 9 to 11, 3 above.
                BlockGrid[x][layer][z] = layer < ground ? 0 : 1 + (layer > 8 ? 1 : 0) + (layer > 11 ? 1 : 0);
                const float depth = static_cast<float>(layer) / 13.0f;
                TintGrid[x][layer][z] = layer > 8 ? Tint{0.5f, 0.4f, 0.3f}
                                                  : Tint{0.2f + 0.3f * depth, 0.7f - 0.2f * depth, 0.2f};
            }
        }
    DeriveTestMaps();
}

bool LoadTestMap(const MapRecipe& recipe)
{
    constexpr std::int32_t NotLoaded = 99;
    // Sentinel: if ApplyRecipe leaves this cell untouched, nothing was loaded.
    BlockGrid[0][0][0] = NotLoaded;
    ApplyRecipe(recipe);
    // The file is missing or unreadable.
    if (BlockGrid[0][0][0] == NotLoaded)
        return false;
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z)
                ExposureGrid[x][layer][z] = 1;
    DeriveTestMaps();
    return true;
}

#include "combat/Bullet.h"
#include "world/MapRecipes.h"
#include "match/FrameClock.h"
#include "match/MatchLoop.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <SFML/System/Sleep.hpp>

void ResizeTestWindow(unsigned int width, unsigned int height)
{
    MainWindow->setSize({width, height});
    bool reported = false;
    // At most 200 rounds of 10 ms, about two seconds.
    for (int i = 0; i < 200 && !reported; ++i) {
        sf::Event event;
        while (PollWindowEvent(event))
            if (event.type == sf::Event::Resized && event.size.width == width && event.size.height == height)
                reported = true;
        if (!reported)
            sf::sleep(sf::milliseconds(10));
    }
    // Events of the new size that came after it are harmless; drain them.
    sf::Event event;
    while (PollWindowEvent(event)) {
    }
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

void CanyonMatchTest::SetUp()
{
    OpenTestWindow();
    ClearWorld();
    ASSERT_TRUE(LoadTestMap(CanyonRecipe));
    ClearBullets();
}

void CanyonMatchTest::TearDown()
{
    // Drops the test hooks and the scripted clock so the next test's RunMatch starts from
    // defaults.
    MatchTestSeams = MatchSeams();
    FrameTimeSource = nullptr;
    GameInput->ReleaseAll();
    // The mouse goes back to the middle of the 800 x 600 window.
    GameInput->SetMousePosition(400, 300);
    ClearBullets();
}
