#include "platform/PlayerName.h"

#include "platform/FontCharacters.h"
#include "platform/SharedObjects.h"
#include "platform/Utf8.h"

#include <locale.h>
#include <wctype.h>

#include <cstdio>

namespace {

struct Range {
    char32_t First;
    char32_t Last;
};

// Letters that SFML, which draws each character's glyph after the last one
// from left to right, cannot draw as they are read: scripts written right
// to left, scripts whose signs are placed before, over or under a letter
// or joined to it, and the combining marks of every script.
constexpr Range UndrawnScripts[] = {
    {0x0300, 0x036F},    // combining diacritical marks
    {0x0483, 0x0489},    // Cyrillic combining marks
    {0x0591, 0x08FF},    // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic
    {0x0900, 0x0DFF},    // Devanagari to Sinhala
    {0x0E00, 0x0FFF},    // Thai, Lao, Tibetan
    {0x1000, 0x109F},    // Myanmar
    {0x1780, 0x17FF},    // Khmer
    {0x1AB0, 0x1AFF},    // combining marks
    {0x1DC0, 0x1DFF},    // combining marks
    {0x20D0, 0x20FF},    // combining marks for symbols
    {0xFB1D, 0xFDFF},    // Hebrew and Arabic presentation forms
    {0xFE20, 0xFE2F},    // combining half marks
    {0xFE70, 0xFEFF},    // Arabic presentation forms, the byte order mark
    {0x10800, 0x10FFF},  // right-to-left scripts beyond the first plane
    {0x1E800, 0x1EFFF},
};

// Characters that draw nothing however a font has them: format characters,
// joiners, fillers, variation selectors, tags.
constexpr Range Invisible[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

template <std::size_t N>
bool InRanges(char32_t c, const Range (&ranges)[N])
{
    for (const Range& range : ranges)
        if (c >= range.First && c <= range.Last)
            return true;
    return false;
}

bool InUndrawnScript(char32_t c) { return InRanges(c, UndrawnScripts); }

// Unicode's letters, as the C library's UTF-8 locale classifies them (it
// ships with every Debian system); only ASCII's without it.
bool IsLetter(char32_t c)
{
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return unicode != static_cast<locale_t>(nullptr) && ::iswalpha_l(static_cast<wint_t>(c), unicode) != 0;
}

bool IsMark(char32_t c) { return c == '-' || c == '_' || c == '.' || c == '\''; }

// A character of a name other than the space.
bool NameCharacter(char32_t c, const FontQuery& fontDraws)
{
    const bool kind = (c >= '0' && c <= '9') || IsMark(c) || (IsLetter(c) && !InUndrawnScript(c));
    return kind && fontDraws(c);
}

// Every blank that cleaning turns into a space.
bool IsBlank(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A character as a line on the screen can show it: itself in quotes when
// the font draws it and it is no blank or control, else its number.
std::string Shown(char32_t c, const FontQuery& fontDraws)
{
    const bool drawable = c > 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && !IsBlank(c) &&
                          !InUndrawnScript(c) && !InRanges(c, Invisible) && fontDraws(c);
    if (drawable) {
        std::string shown = "\u201C";
        AppendUtf8(shown, c);
        return shown + "\u201D";
    }
    char number[16] = {};
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
    return number;
}

}  // namespace

bool GameFontDraws(char32_t character)
{
    if (GameFontBytes.empty())
        return character < 0x80 && ((character >= '0' && character <= '9') || IsLetter(character) || IsMark(character));
    return GameFontHas(character);
}

std::string PlayerNameProblem(std::string_view name, const FontQuery& fontDraws)
{
    if (name.empty())
        return "Type a name of 1 to 16 characters.";
    std::u32string characters;
    for (std::string_view rest = name; !rest.empty();) {
        const Utf8Step step = NextUtf8(rest);
        if (step.Character == NotUtf8)
            return "A name is UTF-8 text; this is not.";
        characters += step.Character;
        rest.remove_prefix(step.Bytes);
        if (characters.size() > MaxPlayerNameCharacters)
            return "A name has 16 characters at most.";
    }
    for (const char32_t c : characters) {
        if (c == ' ' || NameCharacter(c, fontDraws))
            continue;
        const std::string shown = Shown(c, fontDraws);
        if (shown.rfind("U+", 0) != 0)
            return shown + " cannot be in a name (letters, digits, spaces and - _ . ' can).";
        return shown + " cannot be in a name: the game cannot draw it.";
    }
    if (characters.front() == ' ')
        return "A name cannot begin with a space.";
    if (characters.back() == ' ')
        return "A name cannot end with a space.";
    if (characters.find(U"  ") != std::u32string::npos)
        return "A name cannot have two spaces in a row.";
    return {};
}

std::optional<std::string> CleanPlayerName(std::string_view untrusted, const FontQuery& fontDraws)
{
    std::string name;
    std::size_t count = 0;
    bool spaceBefore = false;  // a blank since the last character kept
    for (std::string_view rest = untrusted; !rest.empty() && count < MaxPlayerNameCharacters;) {
        const Utf8Step step = NextUtf8(rest);
        rest.remove_prefix(step.Bytes);
        const char32_t c = step.Character;
        if (c != NotUtf8 && IsBlank(c)) {
            spaceBefore = count > 0;
            continue;
        }
        if (c == NotUtf8 || !NameCharacter(c, fontDraws))
            continue;
        const std::size_t needed = spaceBefore ? 2 : 1;
        if (count + needed > MaxPlayerNameCharacters)
            break;
        if (spaceBefore)
            name += ' ';
        AppendUtf8(name, c);
        count += needed;
        spaceBefore = false;
    }
    if (name.empty())
        return std::nullopt;
    return name;
}
