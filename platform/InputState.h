// The keyboard and mouse state that every screen polls through GameInput.
// Fed by the window's events (PollWindowEvent); tests set it directly. The
// pointer is in the picture's coordinates (platform/PictureArea.h).
//
// A screen polls the state once a pass, after taking the pass's events. A key
// or button pressed and released between two passes still counts as held
// for the one pass that follows (a short click fires, presses a button); its
// release takes effect at the start of the pass after (BeginPass).
#pragma once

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

private:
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
