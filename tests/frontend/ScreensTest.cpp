// The screens' passes, driven through GameInput with pictures made for the
// test in a working directory of their own.
#include "FrontendTestSupport.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "frontend/AboutPage.h"
#include "frontend/Instructions.h"
#include "frontend/MainMenu.h"
#include "frontend/MapSelect.h"
#include "support/TestSupport.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const sf::Color HoverColour(200, 40, 40);
const sf::Color IdleColour(40, 40, 200);
const sf::Color BackgroundColour(30, 160, 60);

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenTestWindow();
        LoadTestFont();
        MakeButtonPictures(HoverColour, IdleColour);
        SelectSound.ResetRequests();
        MainWindow->clear(sf::Color::Black);
    }

    void TearDown() override
    {
        GameInput->ReleaseAll();
        OpenTestWindow();  // a test may have closed it
    }
};

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(InstructionsText, TwelveLinesExactly)
{
    std::vector<std::string> lines;
    std::stringstream text(InstructionsText);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const std::vector<std::string> expected = {
        "Instructions:",
        "",
        "Maps are played as 4-person deathmatches, ",
        "with one player and 3 bots.",
        "",
        "Controls-",
        "WASD - Movement",
        "Space, P - Pause",
        "Left Click - Shoot Bullet",
        "Right Click - Explosion",
        "",
        "F - Fullscreen",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(std::string(InstructionsText).back(), '\n');
}

TEST(InstructionsText, DrawnAtSize35Point5From10By10)
{
    LoadTestFont();
    const sf::Text text = MakeInstructionsText();
    EXPECT_EQ(text.getString().toAnsiString(), InstructionsText);
    EXPECT_EQ(text.getFont(), &GameFont);
    EXPECT_EQ(text.getFillColor(), sf::Color::White);
    EXPECT_EQ(text.getPosition(), sf::Vector2f(10.0f, 10.0f));
    // The rendered size times the scale is 35.5 pixels.
    EXPECT_FLOAT_EQ(static_cast<float>(text.getCharacterSize()) * text.getScale().x, 35.5f);
    EXPECT_FLOAT_EQ(text.getScale().y, text.getScale().x);
    // Twelve lines at 35.5 pixels a line are taller than at 35.
    const sf::Text at35(InstructionsText, GameFont, 35);
    EXPECT_GT(text.getGlobalBounds().height, at35.getGlobalBounds().height);
    EXPECT_LT(text.getGlobalBounds().height, at35.getGlobalBounds().height * 1.03f);
}

TEST_F(ScreensTest, InstructionsBackLeavesInThePassItIsPressed)
{
    const auto dir = MakeTempDir("instructions");
    WritePicture(dir / "images" / "menuback3.png", BackgroundColour, 800, 600);
    ScopedWorkingDir inDir(dir);
    SetMouse(150, 570, true);  // over "Back"
    RunInstructions();
    EXPECT_EQ(SelectSound.PlayRequests(), 1) << "one pass, one press";
    EXPECT_TRUE(MainWindowOpen());
    // The pass drew the picture, the text and the lit button, and left them
    // in the back buffer without presenting them.
    EXPECT_TRUE(Near(ReadPixel(700, 500), BackgroundColour));
    EXPECT_TRUE(Near(ReadPixel(4, 595), HoverColour));
    int white = 0;
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 260; x += 2)
            white += Near(ReadPixel(x, y), sf::Color::White) ? 1 : 0;
    EXPECT_GT(white, 100) << "\"Instructions:\" at the top left";
}

TEST_F(ScreensTest, MapSelectBackLeavesWithoutPlaying)
{
    const auto dir = MakeTempDir("mapselect");
    WritePicture(dir / "images" / "menuback2.png", BackgroundColour, 800, 600);
    ScopedWorkingDir inDir(dir);
    AllocateWorldGrids();
    BlockGrid[5][5][5] = 0;
    SetMouse(298, 599, true);  // the far corner inside "Back"
    RunMapSelect();
    EXPECT_EQ(SelectSound.PlayRequests(), 1);
    EXPECT_EQ(BlockGrid[5][5][5], 0) << "no recipe ran";
    EXPECT_TRUE(Near(ReadPixel(700, 500), BackgroundColour));
    // "Back" lit, the three maps idle.
    EXPECT_TRUE(Near(ReadPixel(4, 595), HoverColour));
    EXPECT_TRUE(Near(ReadPixel(255, 142), IdleColour));
    EXPECT_TRUE(Near(ReadPixel(255, 242), IdleColour));
    EXPECT_TRUE(Near(ReadPixel(255, 342), IdleColour));
}

TEST_F(ScreensTest, AnEmptyPictureLeavesABlackFrameNotAnOldOne)
{
    const auto dir = MakeTempDir("nopicture");
    ScopedWorkingDir inDir(dir);
    MainWindow->clear(sf::Color(250, 0, 250));
    SetMouse(150, 570, true);
    RunInstructions();
    EXPECT_TRUE(Near(ReadPixel(700, 500), sf::Color::Black));
}

TEST_F(ScreensTest, ScreensReturnAtOnceOnAClosedWindow)
{
    const auto dir = MakeTempDir("closed");
    WritePicture(dir / "images" / "buttons.png", HoverColour, 301, 49);
    WritePicture(dir / "images" / "buttonu.png", IdleColour, 302, 50);
    ScopedWorkingDir inDir(dir);
    SetMouse(400, 420, true);  // over "Play Game" and no other button
    MainWindow->close();
    RunInstructions();
    RunMapSelect();
    RunMainMenu();
    EXPECT_EQ(SelectSound.PlayRequests(), 0) << "no pass ran";
    // The main menu loaded the shared button pictures before its loop.
    EXPECT_EQ(ButtonHoverImage->getSize(), sf::Vector2u(301u, 49u));
    EXPECT_EQ(ButtonIdleImage->getSize(), sf::Vector2u(302u, 50u));
}

TEST(AboutPage, HandsAboutHtmlToTheDesktopOpener)
{
    const auto dir = MakeTempDir("about");
    const auto log = dir / "opened.txt";
    {
        std::ofstream stub(dir / "xdg-open");
        stub << "#!/bin/sh\necho \"$@\" >> '" << log.string() << "'\nexit 3\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    OpenAboutPage();
    OpenAboutPage();  // a failing opener changes nothing
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(ReadWhole(log), "about.html\nabout.html\n");
}

TEST(AboutPage, AMissingOpenerIsNotAnError)
{
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", MakeTempDir("noopener").c_str(), 1);
    OpenAboutPage();
    setenv("PATH", oldPath.c_str(), 1);
    SUCCEED();
}
