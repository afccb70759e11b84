#include "platform/KeyPlaces.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace {

// The keymap's names of the keys at W, A, S and D's places on a US board
// (row D, second key; row C, first to third).
constexpr const char* WalkKeyPlaces[4] = {"AD02", "AC01", "AC02", "AC03"};

// The key a keymap names `place`, or 0. Keymaps may also give a key other
// names (aliases); the usual ones (evdev, base) name these four directly.
unsigned int KeyAtPlace(const XkbDescRec& keymap, const char* place)
{
    if (!keymap.names || !keymap.names->keys)
        return 0;
    for (unsigned int key = keymap.min_key_code; key <= keymap.max_key_code; ++key)
        if (std::strncmp(keymap.names->keys[key].name, place, XkbKeyNameLength) == 0)
            return key;
    return 0;
}

// SFML names a pressed key by the first of its symbols that it knows, trying
// the first group's two levels, then the second group's (XLookupKeysym with
// index 0 to 3). A key with fewer groups repeats them, as Xlib's core view of
// an XKB keymap does.
sf::Keyboard::Key KeyNameAt(const XkbDescRec& keymap, unsigned int key)
{
    const int groups = XkbKeyNumGroups(&keymap, key);
    if (groups <= 0)
        return sf::Keyboard::Unknown;
    for (int index = 0; index < 4; ++index) {
        const int group = (index / 2) % groups;
        const int level = index % 2;
        if (level >= XkbKeyGroupWidth(&keymap, key, group))
            continue;
        const sf::Keyboard::Key name = KeyNameOfSymbol(XkbKeySymEntry(&keymap, key, level, group));
        if (name != sf::Keyboard::Unknown)
            return name;
    }
    return sf::Keyboard::Unknown;
}

}  // namespace

sf::Keyboard::Key KeyNameOfSymbol(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<sf::Keyboard::Key>(sf::Keyboard::A + static_cast<int>(keysym - XK_a));
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<sf::Keyboard::Key>(sf::Keyboard::Num0 + static_cast<int>(keysym - XK_0));
    switch (keysym) {
    case XK_bracketleft: return sf::Keyboard::LBracket;
    case XK_bracketright: return sf::Keyboard::RBracket;
    case XK_semicolon: return sf::Keyboard::Semicolon;
    case XK_comma: return sf::Keyboard::Comma;
    case XK_period: return sf::Keyboard::Period;
    case XK_apostrophe: return sf::Keyboard::Quote;
    case XK_slash: return sf::Keyboard::Slash;
    case XK_backslash: return sf::Keyboard::Backslash;
    case XK_grave: return sf::Keyboard::Tilde;
    case XK_equal: return sf::Keyboard::Equal;
    case XK_minus: return sf::Keyboard::Hyphen;
    case XK_space: return sf::Keyboard::Space;
    default: return sf::Keyboard::Unknown;
    }
}

WalkKeyNames LookUpWalkKeyNames(Display* display)
{
    WalkKeyNames names = UsWalkKeyNames;
    if (!display)
        return names;
    XkbDescPtr keymap = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keymap)
        return names;
    if (XkbGetNames(display, XkbKeyNamesMask, keymap) == Success) {
        for (std::size_t walk = 0; walk < names.size(); ++walk) {
            const unsigned int key = KeyAtPlace(*keymap, WalkKeyPlaces[walk]);
            const sf::Keyboard::Key name = key ? KeyNameAt(*keymap, key) : sf::Keyboard::Unknown;
            if (name != sf::Keyboard::Unknown)
                names[walk] = name;
        }
    }
    XkbFreeKeyboard(keymap, 0, True);
    return names;
}

KeyboardLayoutWatch::KeyboardLayoutWatch(Display* display)
{
    int opcode = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!display || !XkbQueryExtension(display, &opcode, &XkbEventBase, &errorBase, &major, &minor))
        return;
    const unsigned int changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    if (XkbSelectEvents(display, XkbUseCoreKbd, changes, changes))
        Watched = display;
}

bool KeyboardLayoutWatch::Changed()
{
    if (!Watched)
        return false;
    bool changed = false;
    // Everything that comes on this connection is a keyboard change: the
    // XKB events asked for above, and the core MappingNotify that the X
    // server sends every client.
    while (XPending(Watched) > 0) {
        XEvent event;
        XNextEvent(Watched, &event);
        changed |= event.type == XkbEventBase || event.type == MappingNotify;
    }
    return changed;
}
