#include "platform/InputState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

sf::Event Key(sf::Event::EventType type, sf::Keyboard::Key code)
{
    sf::Event e{};
    e.type = type;
    e.key.code = code;
    return e;
}

sf::Event Button(sf::Event::EventType type, sf::Mouse::Button button, int x, int y)
{
    sf::Event e{};
    e.type = type;
    e.mouseButton.button = button;
    e.mouseButton.x = x;
    e.mouseButton.y = y;
    return e;
}

sf::Event Move(int x, int y)
{
    sf::Event e{};
    e.type = sf::Event::MouseMoved;
    e.mouseMove.x = x;
    e.mouseMove.y = y;
    return e;
}

}  // namespace

TEST(InputState, FollowsASequenceOfEvents)
{
    InputState input;
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::W));

    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::W));
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::D));
    input.BeginPass();
    input.HandleEvent(Key(sf::Event::KeyReleased, sf::Keyboard::W));
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::W));
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::D));

    input.HandleEvent(Move(120, 340));
    EXPECT_EQ(input.GetMouseX(), 120);
    EXPECT_EQ(input.GetMouseY(), 340);

    input.HandleEvent(Button(sf::Event::MouseButtonPressed, sf::Mouse::Left, 10, 20));
    EXPECT_TRUE(input.IsMouseButtonDown(sf::Mouse::Left));
    EXPECT_FALSE(input.IsMouseButtonDown(sf::Mouse::Right));
    EXPECT_EQ(input.GetMouseX(), 10);
    EXPECT_EQ(input.GetMouseY(), 20);
    input.BeginPass();
    input.HandleEvent(Button(sf::Event::MouseButtonReleased, sf::Mouse::Left, 11, 21));
    EXPECT_FALSE(input.IsMouseButtonDown(sf::Mouse::Left));
}

TEST(InputState, LosingFocusReleasesEverythingButKeepsThePointer)
{
    InputState input;
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::F1));
    input.HandleEvent(Button(sf::Event::MouseButtonPressed, sf::Mouse::Right, 5, 6));
    sf::Event lost{};
    lost.type = sf::Event::LostFocus;
    input.HandleEvent(lost);
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::F1));
    EXPECT_FALSE(input.IsMouseButtonDown(sf::Mouse::Right));
    EXPECT_EQ(input.GetMouseX(), 5);
}

TEST(InputState, UnknownKeysAreNeverHeld)
{
    InputState input;
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::Unknown));
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::Unknown));
    input.SetKey(sf::Keyboard::Space, true);
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::Space));
}

// A key or button pressed and released between two passes counts as held for
// the pass that follows, and only for it; a longer hold is unchanged.
TEST(InputState, AShortClickIsHeldForOnePass)
{
    struct Case {
        const char* What;
        std::vector<std::vector<sf::Event>> Passes;  // the events before each pass
        std::vector<bool> Held;                      // the left button in each pass
    };
    const sf::Event down = Button(sf::Event::MouseButtonPressed, sf::Mouse::Left, 1, 2);
    const sf::Event up = Button(sf::Event::MouseButtonReleased, sf::Mouse::Left, 1, 2);
    const Case cases[] = {
        {"press and release between two passes", {{down, up}, {}, {}}, {true, false, false}},
        {"a press held over passes, released later", {{down}, {}, {up}, {}}, {true, true, false, false}},
        {"two short clicks in a row", {{down, up}, {down, up}, {}}, {true, true, false}},
        {"released, then pressed again before the pass", {{down, up, down}, {}}, {true, true}},
        {"a release without a press", {{up}, {}}, {false, false}},
    };
    for (const Case& c : cases) {
        InputState input;
        for (std::size_t pass = 0; pass < c.Passes.size(); ++pass) {
            input.BeginPass();
            for (const sf::Event& event : c.Passes[pass])
                input.HandleEvent(event);
            EXPECT_EQ(input.IsMouseButtonDown(sf::Mouse::Left), c.Held[pass]) << c.What << ", pass " << pass;
        }
    }
    // Keys alike; losing the focus lets go at once.
    InputState input;
    input.BeginPass();
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::F1));
    input.HandleEvent(Key(sf::Event::KeyReleased, sf::Keyboard::F1));
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::F1));
    sf::Event lost{};
    lost.type = sf::Event::LostFocus;
    input.HandleEvent(lost);
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::F1));
    input.BeginPass();
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::F1));
}
