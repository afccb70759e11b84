// The keyboard and mouse state that every screen polls through GameInput.
// Fed by the window's events (PollWindowEvent); tests set it directly.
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

    // Direct setters: the window's cursor warp, and tests.
    void SetKey(sf::Keyboard::Key key, bool down);
    void SetMouseButton(sf::Mouse::Button button, bool down);
    void SetMousePosition(int x, int y);
    void ReleaseAll();

private:
    std::array<bool, sf::Keyboard::KeyCount> Keys{};
    std::array<bool, sf::Mouse::ButtonCount> Buttons{};
    int MouseX = 0;
    int MouseY = 0;
};
