#include "platform/InputState.h"

#include <gtest/gtest.h>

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
