// A player's name, the one rule for it wherever it comes from: typed on the
// settings screen, read from the settings file, or heard from another
// player over the network.
//
// A name is 1 to 16 characters (not bytes) of UTF-8 text, each of which the
// game's font can draw and the game can draw one after another from left to
// right:
//   - letters of any script the font has and that needs no shaping (Latin,
//     Greek, Cyrillic, Armenian, Georgian, Cherokee ...; not the scripts
//     written right to left, such as Hebrew, nor those whose signs are
//     placed around a letter, such as Devanagari, nor combining marks);
//   - the digits 0 to 9;
//   - the four marks - _ . and ' ;
//   - spaces between words: never at the start or the end, never two in a
//     row (a name that looks the same as another but for its blanks would
//     pass for it).
// A player who has chosen none is "Player".
//
// Without the game's font (not loaded, or refused) only ASCII's letters,
// digits and the four marks count as drawable, which every font draws: a
// name read then keeps what can be kept.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t MaxPlayerNameCharacters = 16;
inline constexpr const char* DefaultPlayerName = "Player";

// Whether the font draws a character; the game's own asks GameFont's
// character map (platform/FontCharacters.h).
using FontQuery = std::function<bool(char32_t)>;
bool GameFontDraws(char32_t character);

// Why `name` is not a name, in one short line to show under the field it
// was typed in; empty when it is one. The first fault found is told, in
// this order: empty, not UTF-8, too long, a character that cannot be in a
// name (shown as itself when the font draws it, else as U+XXXX), a space at
// the start or the end, two spaces in a row.
std::string PlayerNameProblem(std::string_view name, const FontQuery& fontDraws = GameFontDraws);

inline bool IsPlayerName(std::string_view name, const FontQuery& fontDraws = GameFontDraws)
{
    return PlayerNameProblem(name, fontDraws).empty();
}

// An untrusted name (from a file or the network) made into a name, or
// nothing when nothing of it can be kept. Bytes that are not UTF-8 and
// characters that cannot be in a name are dropped; every kind of blank
// (tabs, line breaks, no-break spaces ...) counts as a space; blanks at the
// start and the end go and runs of them become one space; the name then
// ends after its 16th character (and any space left at its end goes). A
// name gives itself back unchanged. Reads each byte once and stops once
// the name is whole, so a name of any length costs no more than its bytes.
std::optional<std::string> CleanPlayerName(std::string_view untrusted, const FontQuery& fontDraws = GameFontDraws);
