#include "platform/InputState.h"

void InputState::HandleEvent(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::KeyPressed: SetKey(event.key.code, true); break;
    case sf::Event::KeyReleased: SetKey(event.key.code, false); break;
    case sf::Event::MouseButtonPressed:
        SetMouseButton(event.mouseButton.button, true);
        SetMousePosition(event.mouseButton.x, event.mouseButton.y);
        break;
    case sf::Event::MouseButtonReleased:
        SetMouseButton(event.mouseButton.button, false);
        SetMousePosition(event.mouseButton.x, event.mouseButton.y);
        break;
    case sf::Event::MouseMoved: SetMousePosition(event.mouseMove.x, event.mouseMove.y); break;
    case sf::Event::LostFocus: ReleaseAll(); break;
    default: break;
    }
}

bool InputState::IsKeyDown(sf::Keyboard::Key key) const
{
    // Unknown keys (-1) and out-of-range codes are never held.
    return key >= 0 && key < sf::Keyboard::KeyCount && Keys[static_cast<size_t>(key)];
}

bool InputState::IsMouseButtonDown(sf::Mouse::Button button) const
{
    return button >= 0 && button < sf::Mouse::ButtonCount && Buttons[static_cast<size_t>(button)];
}

void InputState::SetKey(sf::Keyboard::Key key, bool down)
{
    if (key >= 0 && key < sf::Keyboard::KeyCount)
        Keys[static_cast<size_t>(key)] = down;
}

void InputState::SetMouseButton(sf::Mouse::Button button, bool down)
{
    if (button >= 0 && button < sf::Mouse::ButtonCount)
        Buttons[static_cast<size_t>(button)] = down;
}

void InputState::SetMousePosition(int x, int y)
{
    MouseX = x;
    MouseY = y;
}

void InputState::ReleaseAll()
{
    Keys.fill(false);
    Buttons.fill(false);
}
