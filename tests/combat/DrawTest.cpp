// The combatants' drawing, read back from a real window: red figures (dark
// red in shadow), white bullets, the status lines, and nothing for the dead.
// BRIMOLUND_SCREENSHOT=<file.png> saves the picture of the full scene.
// The status lines and the banner read over white.
#include "CombatFixture.h"

#include "combat/Figure.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "platform/GameWindow.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/OpenGL.hpp>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* FontFile = "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf";

// Red diffuse over the grey of the ambient light.
bool IsRed(sf::Color c, int redOverGrey)
{
    return c.g == c.b && c.r >= c.g + redOverGrey;
}

}  // namespace

class DrawTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        OpenTestWindow();
        if (GameFont.getInfo().family.empty())
            GameFont.loadFromFile(FontFile);
        EmptyWorld();
        SceneCamera.FocusX = 50.0f;
        SceneCamera.FocusZ = 50.0f;
        UpdateCamera(SceneCamera, 0.0f, false);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

TEST_F(DrawTest, LivingFigureIsRedAndShadowedFigureDarker)
{
    Player player(50.0f, -5.0f, 50.0f);
    player.Draw();
    const sf::Vector2i centre = ProjectToWindow(50.5f, -3.0f, 50.5f);
    const sf::Color lit = ReadPixel(centre.x, centre.y);
    EXPECT_TRUE(IsRed(lit, 50)) << int(lit.r) << " " << int(lit.g) << " " << int(lit.b);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BlockGrid[47][3][47] = 1;  // on the diagonal from layer 6 at (50, 50)
    player.Draw();
    const sf::Color shadowed = ReadPixel(centre.x, centre.y);
    EXPECT_TRUE(IsRed(shadowed, 20)) << int(shadowed.r);
    EXPECT_LT(shadowed.r, lit.r - 20);
}

TEST_F(DrawTest, DeadFigureIsParkedAndDrawsNothing)
{
    Bot bot(50.0f, -5.0f, 50.0f, 1);
    FireBullet(50.0f, -4.0f, 52.0f, 1.0f, 0.0f, 1);
    bot.Health = 0.0f;
    const sf::Vector2i centre = ProjectToWindow(50.5f, -3.0f, 50.5f);
    const sf::Vector2i bullet = ProjectToWindow(50.25f, -3.875f, 52.25f);
    bot.Draw();
    EXPECT_EQ(bot.PosX, -500.0f);
    EXPECT_EQ(ReadPixel(centre.x, centre.y), sf::Color(0, 0, 0, 0));
    EXPECT_EQ(ReadPixel(bullet.x, bullet.y), sf::Color(0, 0, 0, 0));
    EXPECT_EQ(ReadPixel(20, 70), sf::Color(0, 0, 0, 0));
}

TEST_F(DrawTest, BulletsAreWhiteAndDrawnByEveryLivingFigure)
{
    Player player(30.0f, -5.0f, 30.0f);
    FireBullet(50.0f, -4.0f, 52.0f, 1.0f, 0.0f, 1);
    player.Draw();
    const sf::Vector2i bullet = ProjectToWindow(50.25f, -3.875f, 52.25f);
    const sf::Color colour = ReadPixel(bullet.x, bullet.y);
    EXPECT_GE(colour.r, 120);
    EXPECT_EQ(colour.r, colour.g);
    EXPECT_EQ(colour.g, colour.b);
}

TEST_F(DrawTest, StatusLinesStandAtTheLeftInRows)
{
    MatchCombatants match(50.0f, 50.0f);
    match.Bot2.Health = 0.0f;
    match.Draw();
    // Count lit pixels in each 50-pixel row of the top-left corner.
    int lit[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row)
        for (int y = row * 50; y < row * 50 + 45; y += 2)
            for (int x = 0; x < 200; x += 2) {
                const sf::Color c = ReadPixel(x, y);
                lit[row] += c.r > 200 && c.g > 200 && c.b > 200;
            }
    EXPECT_GT(lit[0], 20) << "Player";
    EXPECT_GT(lit[1], 20) << "Bot1";
    EXPECT_EQ(lit[2], 0) << "Bot2 is dead";
    EXPECT_GT(lit[3], 20) << "Bot3";

    if (const char* file = std::getenv("BRIMOLUND_SCREENSHOT")) {
        sf::Texture picture;
        picture.create(WindowSize().x, WindowSize().y);
        picture.update(*MainWindow);
        picture.copyToImage().saveToFile(file);
    }
}

TEST_F(DrawTest, StatusLinesAndTheBannerReadOverWhite)
{
    // Over sunlit ice: white lettering, each line at its size and place, with
    // a dark rim around its letters that sets it off from the white.
    MatchCombatants match(50.0f, 50.0f);
    sf::Text banner = MakeBannerText();
    banner.setString(PausedLine);
    const struct {
        const char* Name;
        const sf::Text& Line;
        sf::Vector2f Place;
    } lines[] = {
        {"Player", match.ThePlayer.HudLine, {0.0f, 0.0f}},  {"Bot1", match.Bot1.HudLine, {0.0f, 50.0f}},
        {"Bot2", match.Bot2.HudLine, {0.0f, 100.0f}},    {"Bot3", match.Bot3.HudLine, {0.0f, 150.0f}},
        {"banner", banner, {300.0f, 300.0f}},
    };
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (const auto& line : lines)
        DrawOverlay(line.Line);
    const sf::Image picture = ReadWindow();
    for (const auto& line : lines) {
        SCOPED_TRACE(line.Name);
        EXPECT_EQ(line.Line.getFillColor(), sf::Color::White);
        EXPECT_EQ(line.Line.getCharacterSize(), 35u);
        EXPECT_EQ(line.Line.getPosition(), line.Place);
        const sf::FloatRect box = line.Line.getGlobalBounds();
        int dark = 0;
        for (int y = std::max(0, static_cast<int>(box.top)); y < static_cast<int>(box.top + box.height); ++y)
            for (int x = std::max(0, static_cast<int>(box.left)); x < static_cast<int>(box.left + box.width); ++x) {
                const sf::Color c = picture.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                dark += c.r < 64 && c.g < 64 && c.b < 64 ? 1 : 0;
            }
        // A rim of two pixels around letters of size 35 is several hundred
        // pixels.
        EXPECT_GT(dark, 300);
    }
}
