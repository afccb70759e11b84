// Where the window shows the 800 x 600 picture, and the pointer taken in the
// picture's coordinates, for windows of every size and both modes.
#include "platform/PictureArea.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct AreaCase {
    const char* What;
    sf::Vector2u Window;
    bool KeepAspect;
    sf::IntRect Area;
};

const AreaCase AreaCases[] = {
    {"the game's own window", {800, 600}, false, {0, 0, 800, 600}},
    {"its own size in full screen", {800, 600}, true, {0, 0, 800, 600}},
    {"maximised on 1280 x 1024", {1280, 1001}, false, {0, 0, 1280, 1001}},
    {"resized to 1000 x 500", {1000, 500}, false, {0, 0, 1000, 500}},
    {"full screen 1280 x 1024: bars above and below", {1280, 1024}, true, {0, 32, 1280, 960}},
    {"full screen 1920 x 1080: bars left and right", {1920, 1080}, true, {240, 0, 1440, 1080}},
    {"full screen 1024 x 768, the same shape", {1024, 768}, true, {0, 0, 1024, 768}},
    {"a window of no size", {0, 0}, false, {0, 0, 1, 1}},
    {"full screen of one pixel", {1, 1}, true, {0, 0, 1, 1}},
};

}  // namespace

TEST(PictureArea, StretchedInAWindowWholeAndCentredInFullScreen)
{
    for (const AreaCase& c : AreaCases)
        EXPECT_EQ(PictureArea(c.Window, c.KeepAspect), c.Area) << c.What;
}

// The pointer over a point of the drawn picture is that point: the drawn
// "Play Game" (251..550, 400..447 in the picture) is pressed where it is
// drawn, at any size; the bars lie outside the picture.
TEST(PictureArea, ThePointerIsTakenWhereThePictureIsDrawn)
{
    struct Case {
        const char* What;
        sf::Vector2u Window;
        bool KeepAspect;
        sf::Vector2i Pixel;
        sf::Vector2i Point;
    };
    const Case cases[] = {
        {"800 x 600: the pixel itself", {800, 600}, false, {399, 299}, {399, 299}},
        {"800 x 600: the last pixel", {800, 600}, false, {799, 599}, {799, 599}},
        {"maximised: the middle of \"Play Game\"", {1280, 1001}, false, {640, 707}, {400, 423}},
        {"1000 x 500: \"Instructions\" at its left end", {1000, 500}, false, {315, 251}, {252, 301}},
        {"1000 x 500: the window's bottom right pixel", {1000, 500}, false, {999, 499}, {799, 598}},
        {"full screen 1280 x 1024: the centre", {1280, 1024}, true, {640, 512}, {400, 300}},
        {"full screen 1280 x 1024: the bar above", {1280, 1024}, true, {640, 10}, {400, -14}},
        {"full screen 1280 x 1024: the bar below", {1280, 1024}, true, {640, 1000}, {400, 605}},
        {"full screen 1920 x 1080: the bar at the left", {1920, 1080}, true, {0, 540}, {-134, 300}},
        {"left of the window", {1000, 500}, false, {-5, 0}, {-4, 0}},
    };
    for (const Case& c : cases) {
        const sf::IntRect area = PictureArea(c.Window, c.KeepAspect);
        EXPECT_EQ(WindowToPicture(c.Pixel, area), c.Point) << c.What;
    }
}

// Moving the pointer to a picture point puts it on a pixel that is taken
// back to that point, wherever the picture is magnified; at 800 x 600 the
// pixel is the point.
TEST(PictureArea, APointerPutOnAPointIsTakenBackAsThatPoint)
{
    for (const AreaCase& c : AreaCases) {
        const sf::IntRect area = PictureArea(c.Window, c.KeepAspect);
        if (area.width < PictureWidth || area.height < PictureHeight)
            continue;
        for (const sf::Vector2i point : {sf::Vector2i{400, 300}, sf::Vector2i{0, 0}, sf::Vector2i{799, 599},
                                         sf::Vector2i{251, 423}}) {
            EXPECT_EQ(WindowToPicture(PictureToWindow(point, area), area), point) << c.What;
        }
    }
    EXPECT_EQ(PictureToWindow({123, 456}, PictureArea({800, 600}, false)), sf::Vector2i(123, 456));
}

// The view draws the picture's 800 x 600 into the area: its viewport is the
// area as parts of the window.
TEST(PictureArea, TheViewFillsTheArea)
{
    for (const AreaCase& c : AreaCases) {
        const sf::IntRect area = PictureArea(c.Window, c.KeepAspect);
        const sf::View view = PictureView(area, c.Window);
        EXPECT_EQ(view.getSize(), sf::Vector2f(800.0f, 600.0f)) << c.What;
        EXPECT_EQ(view.getCenter(), sf::Vector2f(400.0f, 300.0f)) << c.What;
        // SFML's own rounding of the viewport to pixels gives the area back.
        const sf::FloatRect parts = view.getViewport();
        const float width = static_cast<float>(std::max(1u, c.Window.x));
        const float height = static_cast<float>(std::max(1u, c.Window.y));
        EXPECT_EQ(static_cast<int>(0.5f + width * parts.left), area.left) << c.What;
        EXPECT_EQ(static_cast<int>(0.5f + height * parts.top), area.top) << c.What;
        EXPECT_EQ(static_cast<int>(0.5f + width * parts.width), area.width) << c.What;
        EXPECT_EQ(static_cast<int>(0.5f + height * parts.height), area.height) << c.What;
    }
}
