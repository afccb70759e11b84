/*
 * Drives InputState with sf::Event values built by hand, with no window. The tests check held keys
 * and buttons, pointer position, focus loss, and presses that start and end between two BeginPass
 * calls. They also check how walking keys are held by place under other layouts' key names. Each
 * test starts from a fresh InputState, so no state carries over between cases.
 */
#include "platform/InputState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

sf::Event Key(sf::Event::EventType type, sf::Keyboard::Key code)
{
    // Value-initialising the event zeroes the whole union, so only the fields set here differ from
    // zero.
    sf::Event e{};
    e.type = type;
    e.key.code = code;
    return e;
}

// Button events carry a position, and the tests below expect that position to become the
// pointer's.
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
    // Placing the release after BeginPass makes it end a longer hold. A press and release with no
    // pass between them would still read as held, as AShortClickIsHeldForOnePass shows.
    input.BeginPass();
    input.HandleEvent(Key(sf::Event::KeyReleased, sf::Keyboard::W));
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::W));
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::D));

    input.HandleEvent(Move(120, 340));
    EXPECT_EQ(input.GetMouseX(), 120);
    EXPECT_EQ(input.GetMouseY(), 340);

    // The press moves the pointer from 120, 340 to the event's 10, 20.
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
    // The pointer stays where the right-button press put it, at x 5.
    EXPECT_EQ(input.GetMouseX(), 5);
}

TEST(InputState, UnknownKeysAreNeverHeld)
{
    InputState input;
    // A press of Unknown is ignored, while SetKey sets a key directly with no event.
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::Unknown));
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::Unknown));
    input.SetKey(sf::Keyboard::Space, true);
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::Space));
}

// A key or button pressed and released between two passes counts as held for
// the pass that follows, and only for it; a longer hold is unchanged.
TEST(InputState, AShortClickIsHeldForOnePass)
{
    // Before pass i the test calls BeginPass and then handles Passes[i]. Held[i] is the expected
    // state of the left button after those events.
    struct Case {
        const char* What;
        std::vector<std::vector<sf::Event>> Passes;  // the events before each pass
        std::vector<bool> Held;                      // the left button in each pass
    };
    const sf::Event down = Button(sf::Event::MouseButtonPressed, sf::Mouse::Left, 1, 2);
    const sf::Event up = Button(sf::Event::MouseButtonReleased, sf::Mouse::Left, 1, 2);
    // In the case "released, then pressed again", the final press is still down, so the button
    // reads held in both passes. In the case "a release without a press", nothing is held at any
    // time.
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
    // A press and a release inside one pass still read as held until the next BeginPass.
    input.BeginPass();
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::F1));
    input.HandleEvent(Key(sf::Event::KeyReleased, sf::Keyboard::F1));
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::F1));
    sf::Event lost{};
    lost.type = sf::Event::LostFocus;
    // Losing focus clears even a short click at once, without waiting for the next pass.
    input.HandleEvent(lost);
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::F1));
    input.BeginPass();
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::F1));
}

// The walking keys are held by their place: the names a layout sends at W,
// A, S and D's places hold W, A, S and D; those names sent elsewhere hold
// nothing; every other key keeps its name.
TEST(InputState, HoldsTheWalkingKeysByTheirPlace)
{
    using K = sf::Keyboard;
    // Unknown in Held matches none of the codes 0 to KeyCount - 1, because SFML gives Unknown the
    // value -1. So it stands for no key being held.
    const struct {
        const char* Layout;
        WalkKeyNames Names;
        K::Key Pressed;
        K::Key Held;  // Unknown: no key held
    } cases[] = {
        {"US", UsWalkKeyNames, K::W, K::W},
        {"US", UsWalkKeyNames, K::Z, K::Z},
        {"French", {K::Z, K::Q, K::S, K::D}, K::Z, K::W},
        {"French", {K::Z, K::Q, K::S, K::D}, K::Q, K::A},
        {"French", {K::Z, K::Q, K::S, K::D}, K::D, K::D},
        {"French: the W elsewhere", {K::Z, K::Q, K::S, K::D}, K::W, K::Unknown},
        {"French: the A elsewhere", {K::Z, K::Q, K::S, K::D}, K::A, K::Unknown},
        {"French: F1 keeps its name", {K::Z, K::Q, K::S, K::D}, K::F1, K::F1},
        {"Colemak: S at D's place", {K::W, K::A, K::R, K::S}, K::S, K::D},
        {"Colemak: R at S's place", {K::W, K::A, K::R, K::S}, K::R, K::S},
        {"Colemak: the D elsewhere", {K::W, K::A, K::R, K::S}, K::D, K::Unknown},
        {"Dvorak: comma at W's place", {K::Comma, K::A, K::O, K::E}, K::Comma, K::W},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Layout) + ", key " + std::to_string(c.Pressed));
        InputState input;
        input.SetWalkKeyNames(c.Names);
        input.BeginPass();
        input.HandleEvent(Key(sf::Event::KeyPressed, c.Pressed));
        // Every key code is checked, so an extra held key fails the test as surely as a missing
        // one.
        for (int key = 0; key < K::KeyCount; ++key)
            EXPECT_EQ(input.IsKeyDown(static_cast<K::Key>(key)), key == c.Held) << "key " << key;
        // Its release lets go of the same key.
        input.BeginPass();
        // The release uses the same names as the press, so it must clear whatever key the press
        // held.
        input.HandleEvent(Key(sf::Event::KeyReleased, c.Pressed));
        for (int key = 0; key < K::KeyCount; ++key)
            EXPECT_FALSE(input.IsKeyDown(static_cast<K::Key>(key))) << "after the release, key " << key;
    }
}

// A layout changed while a walking key is held lets go of it: its release
// would come under the new layout's name.
TEST(InputState, ANewLayoutLetsGoOfTheWalkingKeys)
{
    InputState input;
    // Under French names, Z held at W's place reads as W.
    input.SetWalkKeyNames({sf::Keyboard::Z, sf::Keyboard::Q, sf::Keyboard::S, sf::Keyboard::D});
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::Z));
    input.HandleEvent(Key(sf::Event::KeyPressed, sf::Keyboard::F1));
    ASSERT_TRUE(input.IsKeyDown(sf::Keyboard::W));
    // Setting names equal to the current ones leaves W held. Switching to US names drops the
    // walking key, but F1 keeps its hold.
    input.SetWalkKeyNames({sf::Keyboard::Z, sf::Keyboard::Q, sf::Keyboard::S, sf::Keyboard::D});
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::W)) << "the same names change nothing";
    input.SetWalkKeyNames(UsWalkKeyNames);
    EXPECT_FALSE(input.IsKeyDown(sf::Keyboard::W));
    EXPECT_TRUE(input.IsKeyDown(sf::Keyboard::F1));
}
