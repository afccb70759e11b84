// Whether the player is at the game's window, as a match's handled window
// events tell it: the window has the keyboard and the pointer is over it.
// The view scrolls by the pointer only then (platform/Camera.h): the pointer
// last seen near an edge says nothing about a player who has gone to
// another window, and a view scrolling on would carry the world away and
// keep redrawing a paused match. Built from the events alone, which a
// recording keeps, so that a replay decides as the match did.
#pragma once

#include <SFML/Window/Event.hpp>

struct WindowPresence {
    bool KeyboardAway = false;  // a loss of the focus not taken back since
    bool PointerAway = false;   // the pointer left the window and has not come back

    // A loss or a gain of the focus, the pointer leaving or entering the
    // window; every other event changes nothing.
    void Apply(const sf::Event& event);

    bool PlayerThere() const { return !KeyboardAway && !PointerAway; }
};
