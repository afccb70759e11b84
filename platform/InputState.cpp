#include "platform/InputState.h"

namespace {

bool KeyInRange(sf::Keyboard::Key key) { return key >= 0 && key < sf::Keyboard::KeyCount; }
bool ButtonInRange(sf::Mouse::Button button) { return button >= 0 && button < sf::Mouse::ButtonCount; }

template <std::size_t N>
void Press(std::array<bool, N>& held, std::array<bool, N>& pressedNow, std::size_t index)
{
    held[index] = true;
    pressedNow[index] = true;
}

// A release waits for the next pass when the press came in this one, so that
// the pass sees the key or button held once.
template <std::size_t N>
void Release(std::array<bool, N>& held, const std::array<bool, N>& pressedNow, std::array<bool, N>& releaseLater,
             std::size_t index)
{
    if (pressedNow[index])
        releaseLater[index] = true;
    else
        held[index] = false;
}

}  // namespace

void InputState::HandleEvent(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::KeyPressed:
        if (KeyInRange(event.key.code)) {
            KeysReleasedLater[static_cast<size_t>(event.key.code)] = false;
            Press(Keys, KeysPressedThisPass, static_cast<size_t>(event.key.code));
        }
        break;
    case sf::Event::KeyReleased:
        if (KeyInRange(event.key.code))
            Release(Keys, KeysPressedThisPass, KeysReleasedLater, static_cast<size_t>(event.key.code));
        break;
    case sf::Event::MouseButtonPressed:
        if (ButtonInRange(event.mouseButton.button)) {
            ButtonsReleasedLater[static_cast<size_t>(event.mouseButton.button)] = false;
            Press(Buttons, ButtonsPressedThisPass, static_cast<size_t>(event.mouseButton.button));
        }
        SetMousePosition(event.mouseButton.x, event.mouseButton.y);
        break;
    case sf::Event::MouseButtonReleased:
        if (ButtonInRange(event.mouseButton.button))
            Release(Buttons, ButtonsPressedThisPass, ButtonsReleasedLater,
                    static_cast<size_t>(event.mouseButton.button));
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
    return KeyInRange(key) && Keys[static_cast<size_t>(key)];
}

bool InputState::IsMouseButtonDown(sf::Mouse::Button button) const
{
    return ButtonInRange(button) && Buttons[static_cast<size_t>(button)];
}

void InputState::BeginPass()
{
    for (size_t key = 0; key < Keys.size(); ++key)
        if (KeysReleasedLater[key])
            Keys[key] = false;
    for (size_t button = 0; button < Buttons.size(); ++button)
        if (ButtonsReleasedLater[button])
            Buttons[button] = false;
    KeysPressedThisPass.fill(false);
    ButtonsPressedThisPass.fill(false);
    KeysReleasedLater.fill(false);
    ButtonsReleasedLater.fill(false);
}

void InputState::SetKey(sf::Keyboard::Key key, bool down)
{
    if (KeyInRange(key)) {
        Keys[static_cast<size_t>(key)] = down;
        KeysReleasedLater[static_cast<size_t>(key)] = false;
    }
}

void InputState::SetMouseButton(sf::Mouse::Button button, bool down)
{
    if (ButtonInRange(button)) {
        Buttons[static_cast<size_t>(button)] = down;
        ButtonsReleasedLater[static_cast<size_t>(button)] = false;
    }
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
    KeysPressedThisPass.fill(false);
    ButtonsPressedThisPass.fill(false);
    KeysReleasedLater.fill(false);
    ButtonsReleasedLater.fill(false);
}
