#include "platform/KeyPlaces.h"

#include "XDisplays.h"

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

// The walking keys' names under real layouts, set with setxkbmap on a
// display of the test's own. A place whose symbols SFML cannot name (a
// Cyrillic letter) keeps its usual name, never Unknown; a second group's
// Latin letter is the name SFML gives the key.
TEST(KeyPlaces, EachLayoutNamesTheWalkingPlacesOrKeepsTheirUsualNames)
{
    using K = sf::Keyboard;
    const struct {
        const char* Layout;
        WalkKeyNames Names;
    } cases[] = {
        {"us", UsWalkKeyNames},
        {"fr", {K::Z, K::Q, K::S, K::D}},
        {"ru", UsWalkKeyNames},
        {"ua", UsWalkKeyNames},
        {"ru,fr", {K::Z, K::Q, K::S, K::D}},
    };
    PrivateDisplay display;
    if (!display.Connection())
        GTEST_SKIP() << display.Problem();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Layout);
        ASSERT_TRUE(display.SetLayout(c.Layout)) << "setxkbmap " << c.Layout;
        const WalkKeyNames names = LookUpWalkKeyNames(display.Connection());
        for (std::size_t walk = 0; walk < names.size(); ++walk)
            EXPECT_EQ(names[walk], c.Names[walk]) << "the walking key " << walk;
    }
}
