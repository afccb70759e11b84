// The keyboard and mouse state that every screen polls through GameInput.
// Fed by the window's events (PollWindowEvent); tests set it directly. The
// pointer is in the picture's coordinates (platform/PictureArea.h).
//
// A screen polls the state once a pass, after taking the pass's events. A key
// or button pressed and released between two passes still counts as held
// for the one pass that follows (a short click fires, presses a button); its
// release takes effect at the start of the pass after (BeginPass).
//
// The walking keys are held by their place on the keyboard: a key event that
// names the key at W's place (platform/KeyPlaces.h), whatever the layout
// calls it, holds W, and a key the layout calls W elsewhere holds nothing.
// IsKeyDown(W) is then true while the key at W's place is held; every other
// key keeps its name.
#pragma once

#include "platform/KeyPlaces.h"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <array>

class InputState {
public:
    // Folds one window event into the state: key and button presses and
    // releases, mouse moves; losing the focus releases every key and button,
    // since their release events would go to another window.
    void HandleEvent(const sf::Event& event);

    bool IsKeyDown(sf::Keyboard::Key key) const;
    bool IsMouseButtonDown(sf::Mouse::Button button) const;
    int GetMouseX() const { return MouseX; }
    int GetMouseY() const { return MouseY; }

    // Starts a pass: the releases held back for the pass before take effect.
    void BeginPass();

    // Direct setters: the window's cursor warp, and tests. They act at once.
    void SetKey(sf::Keyboard::Key key, bool down);
    void SetMouseButton(sf::Mouse::Button button, bool down);
    void SetMousePosition(int x, int y);
    // Everything released at once, nothing held back (focus lost, a new window).
    void ReleaseAll();

    // The names the keys at W, A, S and D's places send now (US names until
    // told). A change releases the walking keys: a key held across it would
    // otherwise be released under another name and stay held.
    void SetWalkKeyNames(const WalkKeyNames& names);

private:
    // The key an event's name holds: W, A, S or D for the names sent at
    // their places, none for those names sent elsewhere, else the name.
    sf::Keyboard::Key HeldKey(sf::Keyboard::Key name) const;

    WalkKeyNames WalkNames = UsWalkKeyNames;
    std::array<bool, sf::Keyboard::KeyCount> Keys{};
    std::array<bool, sf::Mouse::ButtonCount> Buttons{};
    // Pressed since the pass began; released since then after such a press.
    std::array<bool, sf::Keyboard::KeyCount> KeysPressedThisPass{};
    std::array<bool, sf::Mouse::ButtonCount> ButtonsPressedThisPass{};
    std::array<bool, sf::Keyboard::KeyCount> KeysReleasedLater{};
    std::array<bool, sf::Mouse::ButtonCount> ButtonsReleasedLater{};
    int MouseX = 0;
    int MouseY = 0;
};
