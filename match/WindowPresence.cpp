/*
 * Tracks keyboard focus and pointer presence from window events. Each flag follows the latest
 * event of its pair.
 */
#include "match/WindowPresence.h"

void WindowPresence::Apply(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::LostFocus: KeyboardAway = true; break;
    case sf::Event::GainedFocus: KeyboardAway = false; break;
    case sf::Event::MouseLeft: PointerAway = true; break;
    case sf::Event::MouseEntered: PointerAway = false; break;
    default: break;
    }
}
