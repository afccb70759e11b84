/*
 * Tracks held keys and buttons as flags indexed by SFML's codes, plus per-pass flags that hold
 * back a release when its press came in the same pass. HandleEvent renames walking keys through
 * HeldKey, then records presses and releases. BeginPass, run at the start of each pass, applies
 * the held-back releases. The direct setters and ReleaseAll act at once and drop any held-back
 * release.
 */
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
    // For example, W pressed and released before the pass polls leaves Keys[W] true and
    // KeysReleasedLater[W] set, so the pass sees W held and the next BeginPass clears it.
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
        if (const sf::Keyboard::Key key = HeldKey(event.key.code); KeyInRange(key)) {
            // Clearing a pending release first means that a press, release and press within one
            // pass leave the key held, instead of being dropped at the next BeginPass.
            KeysReleasedLater[static_cast<size_t>(key)] = false;
            Press(Keys, KeysPressedThisPass, static_cast<size_t>(key));
        }
        break;
    case sf::Event::KeyReleased:
        if (const sf::Keyboard::Key key = HeldKey(event.key.code); KeyInRange(key))
            Release(Keys, KeysPressedThisPass, KeysReleasedLater, static_cast<size_t>(key));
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

sf::Keyboard::Key InputState::HeldKey(sf::Keyboard::Key name) const
{
    // With AZERTY names {Z, Q, S, D}, Z gives W and Q gives A, while S and D map to themselves.
    // Because this loop runs first, only a W or an A sent from elsewhere reaches the second loop
    // and becomes Unknown, which KeyInRange then drops.
    for (std::size_t walk = 0; walk < WalkNames.size(); ++walk)
        if (name == WalkNames[walk])
            return UsWalkKeyNames[walk];
    for (const sf::Keyboard::Key walkKey : UsWalkKeyNames)
        if (name == walkKey)
            return sf::Keyboard::Unknown;
    return name;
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
    // Held-back releases are applied before the flags are cleared below; cleared first, they would
    // be lost and the keys would stay held.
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

void InputState::SetWalkKeyNames(const WalkKeyNames& names)
{
    // Returning early on equal names keeps the walking keys held when a reported layout change
    // leaves their names as they were.
    if (names == WalkNames)
        return;
    WalkNames = names;
    // The walking keys are always stored under their US names, so those are the slots to clear.
    for (const sf::Keyboard::Key walkKey : UsWalkKeyNames)
        SetKey(walkKey, false);
}
