// Each map as a match shows it around a start: the level read with the game's
// recipe (flooding, tints), the derived maps computed, and the world pass
// drawn from the match camera over the start. The picture
// must be covered by terrain and show the colours the map is made of.
#include "world/MapRecipes.h"
#include "match/WorldRenderer.h"
#include "platform/Camera.h"
#include "support/TestSupport.h"
#include "world/DerivedMaps.h"
#include "world/WorldGrids.h"

#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

enum class Hue { Black, Rust, Green, Grey, White, Blue, Sand, Other };

// Lit block colours sorted into the families of the three recipes.
Hue Classify(sf::Color c)
{
    const int r = c.r;
    const int g = c.g;
    const int b = c.b;
    if (r < 12 && g < 12 && b < 12)
        return Hue::Black;
    if (b > r + 40 && b > g + 40)
        return Hue::Blue;
    if (g > r + 25 && g > b + 25)
        return Hue::Green;
    if (std::abs(r - g) < 14 && std::abs(g - b) < 14)
        return r > 150 ? Hue::White : Hue::Grey;
    // Rust (0.61, 0.35, 0.24) and sand (0.89, 0.66, 0.48) differ in how
    // far green sits above blue, relative to red.
    if (r > g && g > b && r - b > 20)
        return (g - b) * 100 > 37 * (r - b) ? Hue::Sand : Hue::Rust;
    return Hue::Other;
}

struct MapView {
    const char* Name;
    const MapRecipe* Recipe;
    float FocusX;  // inside the world, away from its edges
    float FocusZ;
    std::vector<Hue> Expected;  // each at least 3 % of the picture
};

void PrintTo(const MapView& view, std::ostream* out) { *out << view.Name; }

class MapViewTest : public testing::TestWithParam<MapView> {};

TEST_P(MapViewTest, CoversTheViewInTheMapsColours)
{
    OpenTestWindow();
    AllocateWorldGrids();
    ApplyRecipe(*GetParam().Recipe);
    UpdateExposure();
    UpdateShadows();
    SceneCamera = Camera();
    const float focusX = GetParam().FocusX;
    const float focusZ = GetParam().FocusZ;
    SceneCamera.FocusX = focusX;
    SceneCamera.FocusZ = focusZ;
    SceneCamera.Centre = Vec3{focusX, 0.0f, focusZ};
    SceneCamera.Eye = Vec3{focusX + 10.0f, 30.0f, focusZ + 10.0f};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawWorld();

    std::map<Hue, int> counts;
    int samples = 0;
    for (int y = 5; y < 600; y += 10)
        for (int x = 5; x < 800; x += 10) {
            ++counts[Classify(ReadPixel(x, y))];
            ++samples;
        }
    SceneCamera = Camera();
    // Over low ground the view's far corners reach past the world's edge.
    EXPECT_LT(counts[Hue::Black], samples * 3 / 100) << "terrain covers the view";
    for (Hue hue : GetParam().Expected)
        EXPECT_GE(counts[hue], samples * 3 / 100) << "colour family " << static_cast<int>(hue);
    EXPECT_LT(counts[Hue::Other], samples * 10 / 100);
}

INSTANTIATE_TEST_SUITE_P(Maps, MapViewTest,
                         testing::Values(
                             MapView{"canyon", &CanyonRecipe, 50.0f, 50.0f, {Hue::Rust, Hue::Green, Hue::Grey}},
                             MapView{"ice", &IceRecipe, 50.0f, 50.0f, {Hue::White, Hue::Blue}},
                             MapView{"island", &IslandRecipe, 75.0f, 55.0f, {Hue::Green, Hue::Sand, Hue::Blue}}),
                         [](const testing::TestParamInfo<MapView>& param) { return std::string(param.param.Name); });

}  // namespace
