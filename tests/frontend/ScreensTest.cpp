// The screens' passes, driven through GameInput with pictures made for the
// test in a working directory of their own.
#include "FrontendTestSupport.h"

#include "combat/Bullet.h"
#include "frontend/Instructions.h"
#include "frontend/MainMenu.h"
#include "frontend/MapSelect.h"
#include "frontend/ScreenText.h"
#include "match/MatchLoop.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace {

const sf::Color BackgroundColour(30, 160, 60);

// A data folder of the main menu's pictures: the background, and its button
// pictures (the main menu loads its own) lit and idle in these colours.
std::filesystem::path MainMenuPictures(const std::string& name, sf::Color lit, sf::Color idle)
{
    const auto dir = MakeTempDir(name);
    WritePicture(dir / "images" / "menuback.png", BackgroundColour, 800, 600);
    WritePicture(dir / "images" / "buttons.png", lit, 299, 47);
    WritePicture(dir / "images" / "buttonu.png", idle, 299, 47);
    return dir;
}

class ScreensTest : public FrontendTest {
protected:
    void TearDown() override
    {
        FrontendTest::TearDown();
        OpenTestWindow();  // a test may have closed it
    }
};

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

// The passes are drawn without polling the window, so that no pointer event
// from the test display can move the mouse set here.

TEST_F(ScreensTest, InstructionsPassDrawsPictureTextAndBack)
{
    const auto dir = MakeTempDir("instructions");
    WritePicture(dir / "images" / "menuback3.png", BackgroundColour, 800, 600);
    ScopedDataDirectory inDir(dir);
    InstructionsScreen screen;
    SetMouse(20, 20, true);  // over nothing
    screen.Draw();
    EXPECT_FALSE(screen.Back.Pressed);
    EXPECT_TRUE(Near(ReadPixel(700, 500), BackgroundColour));
    EXPECT_TRUE(Near(ReadPixel(4, 595), IdleColour));
    int white = 0;
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 260; x += 2)
            white += Near(ReadPixel(x, y), sf::Color::White) ? 1 : 0;
    EXPECT_GT(white, 100) << "\"Instructions:\" at the top left";

    SetMouse(150, 570, true);  // over "Back"
    screen.Draw();
    EXPECT_TRUE(screen.Back.Pressed);
    EXPECT_TRUE(Near(ReadPixel(4, 595), HoverColour));
    EXPECT_EQ(SelectSound.PlayRequests(), 1);
}

TEST_F(ScreensTest, MapSelectPassLightsOnlyTheButtonUnderThePointer)
{
    const auto dir = MakeTempDir("mapselect");
    WritePicture(dir / "images" / "menuback2.png", BackgroundColour, 800, 600);
    ScopedDataDirectory inDir(dir);
    MapSelectScreen screen;
    struct Case {
        int X;
        int Y;
        const MenuButton* Lit;
    };
    const Case cases[] = {
        {298, 599, &screen.Back},   {300, 120, &screen.Canyon}, {300, 220, &screen.Ice},
        {300, 320, &screen.Island}, {400, 300, nullptr},        {700, 120, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at (" << c.X << ", " << c.Y << ")");
        SelectSound.ResetRequests();
        SetMouse(c.X, c.Y, true);
        screen.Draw();
        EXPECT_TRUE(Near(ReadPixel(700, 500), BackgroundColour));
        for (const MenuButton* button : {&screen.Back, &screen.Canyon, &screen.Ice, &screen.Island}) {
            EXPECT_EQ(button->Pressed, button == c.Lit) << button->Caption.getString().toAnsiString();
            const sf::Color picture = ReadPixel(static_cast<int>(button->X) + 4, static_cast<int>(button->Y) + 42);
            EXPECT_TRUE(Near(picture, button == c.Lit ? HoverColour : IdleColour));
        }
        EXPECT_EQ(SelectSound.PlayRequests(), c.Lit ? 1 : 0);
    }
}

TEST_F(ScreensTest, MainMenuLoadsTheButtonPicturesBeforeItsButtons)
{
    const auto dir = MainMenuPictures("mainmenu", sf::Color(250, 200, 0), sf::Color(0, 200, 250));
    ScopedDataDirectory inDir(dir);
    MainMenuScreen screen;
    SetMouse(300, 420, false);  // over "Play Game"
    screen.Draw();
    EXPECT_TRUE(Near(ReadPixel(700, 200), BackgroundColour));
    EXPECT_TRUE(Near(ReadPixel(255, 442), sf::Color(250, 200, 0))) << "\"Play Game\" lit";
    EXPECT_TRUE(Near(ReadPixel(255, 342), sf::Color(0, 200, 250))) << "\"Instructions\" idle";
    EXPECT_TRUE(Near(ReadPixel(505, 595), sf::Color(0, 200, 250))) << "\"About\" idle";
    EXPECT_FALSE(screen.PlayGame.Pressed);
    SetMouse(400, 300, true);  // the window centre: the top edge of "Instructions"
    screen.Draw();
    EXPECT_FALSE(screen.Instructions.Pressed || screen.PlayGame.Pressed || screen.About.Pressed);
}

// Where the menus put their buttons, to the pixel, told by what a player
// finds: the left button held just inside each edge of a button presses it,
// just outside presses nothing; the caption's lettering stands centred on
// (X + 149, Y + 19).
namespace {

struct PlacedButton {
    const MenuButton* Button;
    int X;
    int Y;
};

void ExpectButtonsAt(const std::function<void()>& drawPass, const std::vector<PlacedButton>& buttons)
{
    for (const PlacedButton& placed : buttons) {
        const int x = placed.X;
        const int y = placed.Y;
        SCOPED_TRACE(placed.Button->Caption.getString().toAnsiString());
        const struct {
            int X;
            int Y;
            bool Over;
        } probes[] = {
            {x + 1, y + 1, true},    {x + 298, y + 46, true}, {x, y + 1, false},
            {x + 299, y + 46, false}, {x + 1, y, false},       {x + 298, y + 47, false},
        };
        for (const auto& probe : probes) {
            SetMouse(probe.X, probe.Y, true);
            drawPass();
            EXPECT_EQ(placed.Button->Pressed, probe.Over) << "pointer at (" << probe.X << ", " << probe.Y << ")";
        }
    }
    SetMouse(0, 0, false);
    drawPass();
    const sf::Image picture = ReadWindow();
    for (const PlacedButton& placed : buttons) {
        SCOPED_TRACE(placed.Button->Caption.getString().toAnsiString());
        const int top = std::max(0, placed.Y - 5);
        const int bottom = std::min(600, placed.Y + 52);
        const sf::FloatRect ink = LitBox(picture, sf::IntRect(placed.X, top, 299, bottom - top));
        ASSERT_GT(ink.width, 20.0f);
        EXPECT_NEAR(ink.left + ink.width * 0.5f, static_cast<float>(placed.X) + 149.0f, 1.0f);
        EXPECT_NEAR(ink.top + ink.height * 0.5f, static_cast<float>(placed.Y) + 19.0f, 1.0f);
    }
}

}  // namespace

TEST_F(ScreensTest, MainMenuButtonsStandWhereAPlayerFindsThem)
{
    const auto dir = MakeTempDir("mainmenu-places");
    WritePicture(dir / "images" / "menuback.png", BackgroundColour, 800, 600);
    ScopedDataDirectory inDir(dir);
    MainMenuScreen screen;
    ExpectButtonsAt([&screen] { screen.Draw(); },
                    {{&screen.Instructions, 251, 300}, {&screen.PlayGame, 251, 400}, {&screen.About, 501, 553}});
}

// "Play Together" stands where the picture has room, under "Play Game" in
// the column of the menu's buttons, and overlaps none of the three others:
// one press presses one button.
TEST_F(ScreensTest, PlayTogetherStandsUnderPlayGameAndPressesAlone)
{
    const auto dir = MainMenuPictures("mainmenu-together", HoverColour, IdleColour);
    ScopedDataDirectory inDir(dir);
    MainMenuScreen screen;
    EXPECT_EQ(screen.PlayTogether.Caption.getString().toAnsiString(), "Play Together");
    ExpectButtonsAt([&screen] { screen.Draw(); }, {{&screen.PlayTogether, 251, 500}});
    // Over each button in turn, the left button held: that one alone.
    const std::vector<std::pair<const MenuButton*, sf::Vector2i>> buttons = {
        {&screen.Instructions, {400, 320}}, {&screen.PlayGame, {400, 420}},
        {&screen.PlayTogether, {400, 520}}, {&screen.About, {650, 575}},
        {&screen.PlayTogether, {502, 546}},  // its corner beside "About"
        {&screen.About, {540, 554}},         // and "About"'s beside it
    };
    for (const auto& [pressed, at] : buttons) {
        SetMouse(at.x, at.y, true);
        screen.Draw();
        for (const MenuButton* button : {&screen.Instructions, &screen.PlayGame, &screen.PlayTogether, &screen.About})
            EXPECT_EQ(button->Pressed, button == pressed)
                << button->Caption.getString().toAnsiString() << " with the pointer at (" << at.x << ", " << at.y << ")";
    }
    // Its picture is the buttons' own, lit under the pointer.
    SetMouse(400, 520, false);
    screen.Draw();
    EXPECT_TRUE(Near(ReadPixel(255, 542), HoverColour));
    SetMouse(20, 20, false);
    screen.Draw();
    EXPECT_TRUE(Near(ReadPixel(255, 542), IdleColour));
}

// A notice on the main menu (why hosting or joining from the command line
// ended) stands between the title and "Instructions", darkening the picture
// there, and covers no button however long it is.
TEST_F(ScreensTest, MainMenuNoticeStandsClearOfTheButtons)
{
    LoadTestFont();
    const auto dir = MainMenuPictures("mainmenu-notice", HoverColour, IdleColour);
    ScopedDataDirectory inDir(dir);
    MainMenuScreen screen;
    SetMouse(20, 20, false);
    const std::string longLine = "Refused by the host at 192.168.100.200:30610: it runs another build (" +
                                 std::string(120, 'g') + " optimised; this game: clang 14.0.6, debug, with a long tail).";
    screen.Draw(longLine);
    const sf::Image picture = ReadWindow();
    const sf::Color under = picture.getPixel(MenuNoticeX + 4, MenuNoticeY + 4);
    EXPECT_LT(under.g, BackgroundColour.g / 2) << "the notice's panel";
    EXPECT_FALSE(LitBox(picture, sf::IntRect(MenuNoticeX, MenuNoticeY, MenuNoticeWidth, 60)).width == 0.0f)
        << "its lettering";
    EXPECT_TRUE(LitBox(picture, sf::IntRect(0, 160, 800, 30)).width == 0.0f) << "the title's room is left alone";
    for (const MenuButton* button : {&screen.Instructions, &screen.PlayGame, &screen.PlayTogether, &screen.About}) {
        const int x = static_cast<int>(button->X);
        const int y = static_cast<int>(button->Y);
        for (const sf::Vector2i corner : {sf::Vector2i(x + 2, y + 2), sf::Vector2i(x + 296, y + 2), sf::Vector2i(x + 2, y + 44)})
            EXPECT_TRUE(Near(picture.getPixel(corner.x, corner.y), IdleColour))
                << button->Caption.getString().toAnsiString() << " at (" << corner.x << ", " << corner.y << ")";
    }
    EXPECT_TRUE(Near(picture.getPixel(700, 450), BackgroundColour));
    // The buttons are drawn over the notice, so it must end above the first
    // of them, or its lines would hide behind them: beside the buttons the
    // picture is untouched from there down.
    const float bottom = MenuNoticeY + PanelHeight(MenuNoticeLines, ScreenLineSize);
    EXPECT_LE(bottom, screen.Instructions.Y);
    for (int y = static_cast<int>(screen.Instructions.Y); y < 553; y += 3)
        for (const int x : {static_cast<int>(MenuNoticeX) + 2, static_cast<int>(MenuNoticeX + MenuNoticeWidth) - 2})
            EXPECT_TRUE(Near(picture.getPixel(x, y), BackgroundColour)) << "(" << x << ", " << y << ")";
}

TEST_F(ScreensTest, MapSelectButtonsStandWhereAPlayerFindsThem)
{
    const auto dir = MakeTempDir("mapselect-places");
    WritePicture(dir / "images" / "menuback2.png", BackgroundColour, 800, 600);
    ScopedDataDirectory inDir(dir);
    MapSelectScreen screen;
    ExpectButtonsAt([&screen] { screen.Draw(); }, {{&screen.Back, 0, 553},
                                                   {&screen.Canyon, 251, 100},
                                                   {&screen.Ice, 251, 200},
                                                   {&screen.Island, 251, 300}});
}

// The order of a map selection pass, told by the frames it presents: "Back"
// leaves before presenting the pass's frame; a chosen map's match runs
// before it, and the frame is presented when the match has returned.
TEST_F(ScreensTest, MapSelectPresentsNothingOnBackAndAPassFrameOnlyAfterItsMatch)
{
    AllocateWorldGrids();
    int presented = 0;
    // A pass that never sees its press would run for ever: closing the
    // window ends the screen.
    FramePresented = [&presented] {
        if (++presented > 20)
            MainWindow->close();
    };
    const sf::Vector2i back(150, 575);
    const sf::Vector2i canyon(300, 120);

    // The left button held over "Back": the first pass returns.
    SetCursorPosition(back.x, back.y);
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    RunMapSelect();
    EXPECT_EQ(presented, 0) << "frames presented before \"Back\" returned";

    // Held over "Canyon": the match starts before any frame of the selection
    // is presented and plays one frame; then the pointer is over "Back".
    presented = 0;
    int presentedAtMatchStart = -1;
    MatchTestSeams.AfterSetUp = [&presented, &presentedAtMatchStart](MatchCombatants&) {
        presentedAtMatchStart = presented;
    };
    MatchTestSeams.AfterFrame = [back](const MatchFrameReport&) {
        SetCursorPosition(back.x, back.y);
        return false;
    };
    SetCursorPosition(canyon.x, canyon.y);
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    RunMapSelect();
    MatchTestSeams = MatchSeams();
    FramePresented = nullptr;
    ClearBullets();
    EXPECT_EQ(presentedAtMatchStart, 0) << "frames of the selection presented before the match";
    // The match's frame, then the selection's pass that started it; the pass
    // that saw "Back" presents nothing.
    EXPECT_EQ(presented, 2);
}

TEST_F(ScreensTest, AnEmptyPictureLeavesABlackFrameNotAnOldOne)
{
    const auto dir = MakeTempDir("nopicture");
    ScopedDataDirectory inDir(dir);
    InstructionsScreen screen;
    MainWindow->clear(sf::Color(250, 0, 250));
    SetMouse(20, 20, false);
    screen.Draw();
    EXPECT_TRUE(Near(ReadPixel(700, 500), sf::Color::Black));
}

TEST_F(ScreensTest, ScreensReturnAtOnceOnAClosedWindow)
{
    const auto dir = MakeTempDir("closed");
    ScopedDataDirectory inDir(dir);
    SetMouse(400, 420, true);  // over "Play Game" and no other button
    MainWindow->close();
    RunInstructions();
    RunMapSelect();
    RunMainMenu();
    EXPECT_EQ(SelectSound.PlayRequests(), 0) << "no pass ran";
}
