#include "FrontendTestSupport.h"

#include "frontend/MenuButton.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class MenuButtonTest : public FrontendTest {
protected:
    // The colour of the button's picture near its lower left corner, away
    // from the caption.
    static sf::Color PictureAt(const MenuButton& button)
    {
        return ReadPixel(static_cast<int>(button.X) + 4, static_cast<int>(button.Y) + 42);
    }
};

struct HoverCase {
    int MouseX;
    int MouseY;
    bool Over;
};

}  // namespace

TEST_F(MenuButtonTest, HoverRectangleIsStrictOnEveryEdge)
{
    // The "Play Game" button of the main menu: over it while
    // 251 < x < 550 and 400 < y < 447.
    const HoverCase cases[] = {
        {252, 420, true},  {549, 420, true},  {400, 401, true},  {400, 446, true},
        {252, 401, true},  {549, 446, true},  {251, 420, false}, {550, 420, false},
        {400, 400, false}, {400, 447, false}, {251, 400, false}, {550, 447, false},
        {250, 420, false}, {551, 420, false}, {400, 399, false}, {400, 448, false},
        {0, 0, false},     {-5, 420, false},
    };
    MenuButton button(251.0f, 400.0f, "Play Game");
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse at (" << c.MouseX << ", " << c.MouseY << ")");
        MainWindow->clear(sf::Color::Black);
        SelectSound.ResetRequests();
        SetMouse(c.MouseX, c.MouseY, true);
        button.UpdateAndDraw();
        EXPECT_EQ(button.IsUnder(c.MouseX, c.MouseY), c.Over);
        EXPECT_EQ(button.Pressed, c.Over);
        EXPECT_EQ(SelectSound.PlayRequests(), c.Over ? 1 : 0);
        EXPECT_TRUE(Near(PictureAt(button), c.Over ? HoverColour : IdleColour))
            << "picture colour " << int(PictureAt(button).r) << "," << int(PictureAt(button).b);
    }
}

TEST_F(MenuButtonTest, TheWindowCentreIsOverNoButtonOfTheMenus)
{
    // SetupScene puts the pointer there: on the top edge of "Instructions"
    // and "Island", both at (251, 300).
    MenuButton button(251.0f, 300.0f, "Instructions");
    EXPECT_FALSE(button.IsUnder(400, 300));
    EXPECT_TRUE(button.IsUnder(400, 301));
}

TEST_F(MenuButtonTest, APressLastsAsLongAsTheLeftButtonIsHeldOverIt)
{
    MenuButton button(251.0f, 100.0f, "Canyon");

    // The left button goes down away from the button: no press.
    SetMouse(100, 120, true);
    button.UpdateAndDraw();
    EXPECT_FALSE(button.Pressed);
    EXPECT_EQ(SelectSound.PlayRequests(), 0);

    // Moved onto the button with the left button still held: a press in
    // every frame, and a sound request in every frame.
    for (int frame = 1; frame <= 3; ++frame) {
        GameInput->SetMousePosition(300, 120);
        button.UpdateAndDraw();
        EXPECT_TRUE(button.Pressed) << "frame " << frame;
        EXPECT_EQ(SelectSound.PlayRequests(), frame);
    }

    // Moved off while still held: the press ends in the next frame.
    GameInput->SetMousePosition(300, 160);
    button.UpdateAndDraw();
    EXPECT_FALSE(button.Pressed);

    // Back over it and released: hovered, not pressed.
    SetMouse(300, 120, false);
    button.UpdateAndDraw();
    EXPECT_FALSE(button.Pressed);
    EXPECT_TRUE(Near(PictureAt(button), HoverColour));
    EXPECT_EQ(SelectSound.PlayRequests(), 3);
}

TEST_F(MenuButtonTest, RightAndMiddleButtonsNeverPress)
{
    MenuButton button(251.0f, 200.0f, "Ice");
    SetMouse(400, 220, false, true, false);
    button.UpdateAndDraw();
    EXPECT_FALSE(button.Pressed);
    EXPECT_TRUE(Near(PictureAt(button), HoverColour));
    SetMouse(400, 220, false, false, true);
    button.UpdateAndDraw();
    EXPECT_FALSE(button.Pressed);
    SetMouse(400, 220, false, true, true);
    button.UpdateAndDraw();
    EXPECT_FALSE(button.Pressed);
    EXPECT_EQ(SelectSound.PlayRequests(), 0);
}

TEST_F(MenuButtonTest, TheRectangleDoesNotDependOnThePictureSize)
{
    MakeButtonPictures(HoverColour, IdleColour, 10, 10);
    MenuButton button(0.0f, 553.0f, "Back");
    SetMouse(290, 598, true);
    button.UpdateAndDraw();
    EXPECT_TRUE(button.Pressed);
    // The small picture is drawn at the button's corner and nowhere else.
    EXPECT_TRUE(Near(ReadPixel(2, 555), HoverColour));
    EXPECT_TRUE(Near(ReadPixel(20, 590), sf::Color::Black));
}

TEST_F(MenuButtonTest, WithoutPicturesTheCaptionStillDrawsAndReacts)
{
    // As when "images//buttons.png" and "images//buttonu.png" are missing.
    *ButtonHoverImage = sf::Texture();
    *ButtonIdleImage = sf::Texture();
    MenuButton button(251.0f, 400.0f, "Play Game");
    SetMouse(400, 420, true);
    button.UpdateAndDraw();
    EXPECT_TRUE(button.Pressed);
    EXPECT_TRUE(Near(PictureAt(button), sf::Color::Black));
    int white = 0;
    for (int x = 251; x < 550; ++x)
        white += ReadPixel(x, 425).r > 200 ? 1 : 0;
    EXPECT_GT(white, 20) << "the caption is drawn across the button";
}

TEST_F(MenuButtonTest, CaptionIsCentredOnceAtConstruction)
{
    MenuButton button(251.0f, 400.0f, "Play Game");
    EXPECT_EQ(button.Caption.getString().toAnsiString(), "Play Game");
    EXPECT_EQ(button.Caption.getFont(), &GameFont);
    EXPECT_EQ(button.Caption.getCharacterSize(), 35u);
    EXPECT_EQ(button.Caption.getFillColor(), sf::Color::White);

    // The caption's drawn box is centred on (X + 149, Y + 19), on whole
    // pixels.
    const sf::FloatRect box = button.Caption.getGlobalBounds();
    ASSERT_GT(box.width, 100.0f);
    ASSERT_GT(box.height, 15.0f);
    EXPECT_NEAR(box.left + box.width * 0.5f, 251.0f + 149.0f, 0.5f);
    EXPECT_NEAR(box.top + box.height * 0.5f, 400.0f + 19.0f, 0.5f);
    EXPECT_EQ(button.Caption.getPosition().x, std::round(button.Caption.getPosition().x));
    EXPECT_EQ(button.Caption.getPosition().y, std::round(button.Caption.getPosition().y));

    // Longer captions start further left: the centre stays put.
    MenuButton longer(251.0f, 300.0f, "Instructions");
    MenuButton shorter(251.0f, 200.0f, "Ice");
    EXPECT_LT(longer.Caption.getPosition().x, button.Caption.getPosition().x);
    EXPECT_GT(shorter.Caption.getPosition().x, button.Caption.getPosition().x);

    // Drawing never moves it.
    const sf::Vector2f before = button.Caption.getPosition();
    SetMouse(400, 420, true);
    button.UpdateAndDraw();
    SetMouse(0, 0, false);
    button.UpdateAndDraw();
    EXPECT_EQ(button.Caption.getPosition(), before);
}

TEST_F(MenuButtonTest, CaptionIsDrawnOverEitherPicture)
{
    MenuButton button(251.0f, 400.0f, "Play Game");
    const auto whiteAcross = [] {
        int white = 0;
        for (int y = 405; y < 445; ++y)
            for (int x = 300; x < 500; x += 2)
                white += Near(ReadPixel(x, y), sf::Color::White) ? 1 : 0;
        return white;
    };
    SetMouse(0, 0, false);
    button.UpdateAndDraw();
    EXPECT_GT(whiteAcross(), 50);
    MainWindow->clear(sf::Color::Black);
    SetMouse(400, 420, false);
    button.UpdateAndDraw();
    EXPECT_GT(whiteAcross(), 50);
}

// The caption as a player sees it: the box of its lettering on the screen is
// centred on (X + 149, Y + 19), for captions with and without descenders,
// capitals and ascenders, short and long.
TEST_F(MenuButtonTest, CaptionLetteringIsCentredOnTheButtonAsDrawn)
{
    *ButtonHoverImage = sf::Texture();
    *ButtonIdleImage = sf::Texture();
    SetMouse(0, 0, false);
    const struct {
        float X;
        float Y;
        const char* Caption;
    } cases[] = {
        {251.0f, 400.0f, "Play Game"}, {251.0f, 300.0f, "Instructions"}, {501.0f, 553.0f, "About"},
        {0.0f, 553.0f, "Back"},        {251.0f, 100.0f, "Canyon"},       {251.0f, 200.0f, "Ice"},
        {251.0f, 300.0f, "Island"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        MainWindow->clear(sf::Color::Black);
        MenuButton button(c.X, c.Y, c.Caption);
        button.UpdateAndDraw();
        const sf::FloatRect ink = LitBox(ReadWindow(), sf::IntRect(0, 0, 800, 600));
        ASSERT_GT(ink.width, 20.0f);
        EXPECT_NEAR(ink.left + ink.width * 0.5f, c.X + 149.0f, 1.0f);
        EXPECT_NEAR(ink.top + ink.height * 0.5f, c.Y + 19.0f, 1.0f);
    }
}
