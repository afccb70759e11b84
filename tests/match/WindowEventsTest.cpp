#include "MatchFixtures.h"
#include "match/WindowEvents.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

namespace {

sf::Event KeyPress(sf::Keyboard::Key key)
{
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{key, false, false, false, false};
    return event;
}

sf::Event Resize(unsigned int width, unsigned int height)
{
    sf::Event event;
    event.type = sf::Event::Resized;
    event.size = sf::Event::SizeEvent{width, height};
    return event;
}

sf::Event CloseRequest()
{
    sf::Event event;
    event.type = sf::Event::Closed;
    return event;
}

void ExpectViewport(int width, int height)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
}

// Lets the X server settle a new or resized window.
void DrainEvents()
{
    sf::Event event;
    while (PollWindowEvent(event)) {
    }
}

}  // namespace

TEST(WindowEvents, FTwiceGivesBackAQuarrendelWindowWithTheSceneState)
{
    OpenTestWindow();
    ASSERT_FALSE(FullscreenMode);
    GameInput->SetMousePosition(10, 20);

    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    EXPECT_TRUE(FullscreenMode);
    ASSERT_TRUE(MainWindowOpen());
    EXPECT_EQ(WindowTitle(), "Quarrendel");

    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    DrainEvents();
    EXPECT_FALSE(FullscreenMode);
    ASSERT_TRUE(MainWindowOpen());
    EXPECT_EQ(WindowTitle(), "Quarrendel");
    EXPECT_EQ(MainWindow->getSize(), sf::Vector2u(800u, 600u));
    EXPECT_EQ(GameInput->GetMouseX(), 400);
    EXPECT_EQ(GameInput->GetMouseY(), 300);
    ExpectViewport(800, 600);

    // The new context has the 3-D state of SetupScene.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], 1.7320508f, 1e-5f);
    EXPECT_NEAR(projection[0], 1.7320508f * 600.0f / 800.0f, 1e-5f);
}

// A title a screen keeps (the playback's) survives F and F again, and a
// window F has to create again (after a close request) gets it too; with no
// title kept, F gives "Quarrendel" again.
TEST(WindowEvents, AKeptTitleSurvivesF)
{
    const std::string replay = "Quarrendel (replay)";
    OpenTestWindow();
    KeepWindowTitle(replay);
    DrainEvents();  // which sends the window's requests to the X server
    EXPECT_EQ(WindowTitle(), replay);
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    EXPECT_TRUE(FullscreenMode);
    EXPECT_EQ(WindowTitle(), replay);
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    DrainEvents();
    EXPECT_FALSE(FullscreenMode);
    EXPECT_EQ(WindowTitle(), replay);

    HandleWindowEvent(CloseRequest());
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    ASSERT_TRUE(MainWindowOpen());
    EXPECT_EQ(WindowTitle(), replay) << "a window made again";
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    DrainEvents();

    KeepWindowTitle("");
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    EXPECT_EQ(WindowTitle(), "Quarrendel");
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    DrainEvents();
    EXPECT_FALSE(FullscreenMode);
}

TEST(WindowEvents, ResizeTakesTheWindowsCurrentSize)
{
    OpenTestWindow();
    ResizeTestWindow(640u, 480u);
    glViewport(0, 0, 1, 1);
    // The size carried by the event is not the one used.
    HandleWindowEvent(Resize(1u, 1u));
    ExpectViewport(640, 480);

    ResizeTestWindow(800u, 600u);
    glViewport(0, 0, 1, 1);
    HandleWindowEvent(Resize(640u, 480u));
    ExpectViewport(800, 600);
}

TEST(WindowEvents, OtherKeysAndEventsChangeNothing)
{
    OpenTestWindow();
    sf::Event moved;
    moved.type = sf::Event::MouseMoved;
    moved.mouseMove = sf::Event::MouseMoveEvent{5, 5};
    HandleWindowEvent(moved);
    HandleWindowEvent(KeyPress(sf::Keyboard::P));
    HandleWindowEvent(KeyPress(sf::Keyboard::Space));
    EXPECT_TRUE(MainWindowOpen());
    EXPECT_FALSE(FullscreenMode);
}

TEST(WindowEvents, EscapeAndTheCloseRequestClose)
{
    OpenTestWindow();
    HandleWindowEvent(KeyPress(sf::Keyboard::Escape));
    EXPECT_FALSE(MainWindowOpen());

    OpenTestWindow();
    HandleWindowEvent(CloseRequest());
    EXPECT_FALSE(MainWindowOpen());

    // A close request then F in the same frame: closed, then re-created.
    OpenTestWindow();
    HandleWindowEvent(CloseRequest());
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    EXPECT_TRUE(MainWindowOpen());
    EXPECT_TRUE(FullscreenMode);
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    EXPECT_FALSE(FullscreenMode);
    EXPECT_TRUE(MainWindowOpen());
}
