#include "platform/KeyPlaces.h"

#include <gtest/gtest.h>
// The symbols' names only: Xlib's headers define None, which clashes with
// GoogleTest's.
#include <X11/keysym.h>

// The names SFML gives the symbols that can sit at a letter's place.
TEST(KeyPlaces, NamesSymbolsAsKeyEventsDo)
{
    using K = sf::Keyboard;
    const struct {
        unsigned long Symbol;
        K::Key Name;
    } cases[] = {
        {XK_a, K::A},         {XK_w, K::W},         {XK_z, K::Z},          {XK_0, K::Num0},
        {XK_9, K::Num9},      {XK_comma, K::Comma}, {XK_period, K::Period}, {XK_semicolon, K::Semicolon},
        {XK_apostrophe, K::Quote}, {XK_minus, K::Hyphen}, {XK_bracketleft, K::LBracket},
        {XK_grave, K::Tilde},
        // Upper case is a second level, which SFML does not name; nor does it
        // name accented letters or dead keys.
        {XK_W, K::Unknown},   {XK_eacute, K::Unknown}, {XK_dead_circumflex, K::Unknown},
        {0, K::Unknown},  // no symbol
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyNameOfSymbol(c.Symbol), c.Name) << "symbol " << c.Symbol;
}

// Without a display there is nothing to look up or watch: US names.
TEST(KeyPlaces, WithoutADisplayTheNamesAreUs)
{
    EXPECT_EQ(LookUpWalkKeyNames(nullptr), UsWalkKeyNames);
    KeyboardLayoutWatch watch(nullptr);
    EXPECT_FALSE(watch.Changed());
}
