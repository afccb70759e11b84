// The walking keys by their place on the keyboard: which key names (as SFML
// gives them in key events) the keys at the places of W, A, S and D on a US
// board send under the keyboard layout in use, looked up through XKB and
// again whenever the layout changes. On an AZERTY board the key at W's place
// sends Z and the one at A's place Q; on US, German and most other layouts
// the four send W, A, S and D. Every other key keeps its name.
#pragma once

#include <SFML/Window/Keyboard.hpp>

#include <array>

typedef struct _XDisplay Display;

// The key names sent at the places of W, A, S and D, in that order.
using WalkKeyNames = std::array<sf::Keyboard::Key, 4>;

// The US layout's names: W, A, S, D. Also what the look-up gives where it
// cannot tell (no XKB, a place the keyboard does not have).
constexpr WalkKeyNames UsWalkKeyNames = {sf::Keyboard::W, sf::Keyboard::A, sf::Keyboard::S, sf::Keyboard::D};

// SFML's name for a key symbol as its key events give it: letters (lower
// case), digits and the punctuation of the letter rows; Unknown for every
// other symbol (only those can sit at a letter's place).
sf::Keyboard::Key KeyNameOfSymbol(unsigned long keysym);

// Looks the walking keys' names up on the display's core keyboard: the keys
// named AD02, AC01, AC02 and AC03 in the keymap (W, A, S, D on a US board),
// each named as SFML names the key's first symbol that it knows, in the
// order SFML tries them (the first group's two levels, then the second's).
WalkKeyNames LookUpWalkKeyNames(Display* display);

// Tells when the keyboard layout changed (setxkbmap, a layout switch of the
// desktop, a new keyboard): the watch asks the X server for the keyboard's
// map and name changes once and then only reads what has come.
class KeyboardLayoutWatch {
public:
    // Starts watching the display's core keyboard; a null display, or one
    // without XKB, never changes.
    explicit KeyboardLayoutWatch(Display* display);
    // True once for each batch of changes that came since the last call.
    bool Changed();

private:
    Display* Watched = nullptr;
    int XkbEventBase = 0;
};
