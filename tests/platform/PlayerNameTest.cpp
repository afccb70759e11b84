// A player's name: the characters the game's font has (asked of its own
// character map), UTF-8 read strictly, which typed names are names and why
// not, and what an untrusted name is cleaned into. No window.
#include "platform/DataLoaders.h"
#include "platform/FontCharacters.h"
#include "platform/PlayerName.h"
#include "platform/SharedObjects.h"
#include "platform/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Prefers the font copied into the source tree's data folder and otherwise falls back to the
// system's FreeFont path, so both FontBytes and GameFontLoaded read the same file.
std::string FontFile()
{
    const std::string copied = std::string(BRIMOLUND_SOURCE_DIR) + "/data/FreeSansBold.ttf";
    return fs::exists(copied) ? copied : "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf";
}

// Copies the whole file into the vector of bytes that FontCharacters takes; it reads the file
// directly, without going through LoadFont or the GameFont globals.
std::vector<char> FontBytes()
{
    const std::string bytes = ReadBytes(FontFile());
    return std::vector<char>(bytes.begin(), bytes.end());
}

// The game's font loaded as the game loads it (its bytes in GameFontBytes)
// while alive.
class GameFontLoaded {
public:
    // LoadFont is given only the font's file name, so the font's own folder is made the data
    // directory while it loads.
    GameFontLoaded()
    {
        const ScopedDataDirectory data(fs::path(FontFile()).parent_path());
        EXPECT_TRUE(LoadFont(GameFont, GameFontBytes, fs::path(FontFile()).filename().string()));
    }
    // Empties both shared globals so that a later test starts with no font;
    // GameFontHasFollowsTheLoadedFont relies on this to see GameFontHas turn false again.
    ~GameFontLoaded()
    {
        GameFont = sf::Font();
        GameFontBytes.clear();
    }
    // Copying is refused because two objects would each clear the same shared GameFont and
    // GameFontBytes when destroyed.
    GameFontLoaded(const GameFontLoaded&) = delete;
    GameFontLoaded& operator=(const GameFontLoaded&) = delete;
};

// No font loaded, whatever a test before left.
void DropGameFont()
{
    // Same reset as GameFontLoaded's destructor, for tests that need the no-font case regardless
    // of test order.
    GameFont = sf::Font();
    GameFontBytes.clear();
}

// Encodes each character with AppendUtf8; a value that is no scalar value, such as the surrogate
// 0xD800 or 0x110000, is expected to add no bytes.
std::string Utf8(const std::u32string& characters)
{
    std::string text;
    for (const char32_t c : characters)
        AppendUtf8(text, c);
    return text;
}

}  // namespace

// Asks FontCharacters about the font's own bytes, with no GameFont loaded, so this checks the
// character map reading alone.
TEST(FontCharacters, TheGameFontHasLatinGreekAndCyrillicButNotCjkOrEmoji)
{
    const FontCharacters font(FontBytes());
    // Stops here on an unreadable font, since every Has would then be false and the true cases
    // would fail without saying why.
    ASSERT_TRUE(font.Readable());
    const struct {
        char32_t Character;
        bool Has;
    } cases[] = {
        {U'A', true},      {U'z', true},      {U'0', true},      {U'\u00E9', true},  // é
        {U'\u00DF', true},  // ß
        {U'\u0416', true},  // Ж
        {U'\u044F', true},  // я
        {U'\u03A9', true},  // Ω
        {U'\u03BB', true},  // λ
        {U'\u5B57', false},  // 字
        {U'\u3042', false},  // あ
        {U'\uD55C', false},  // 한
        {U'\U0001F600', false},  // 😀
        {U'\U0001F3AE', false},  // 🎮
        {U'\uE000', false},      // private use
        {U'\U0010FFFF', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.Has(c.Character), c.Has) << "U+" << std::hex << static_cast<unsigned>(c.Character);
}

// Empty bytes, plain text and the first 100 bytes of the real font (its start intact, its tables
// cut off) must all read as no font with no characters, not even 'A'.
TEST(FontCharacters, BytesThatAreNoFontHaveNoCharacters)
{
    const std::string text = "not a font at all";
    std::vector<char> cut = FontBytes();
    cut.resize(100);
    for (std::vector<char> bytes : {std::vector<char>(), std::vector<char>(text.begin(), text.end()), cut}) {
        const FontCharacters font(bytes);
        EXPECT_FALSE(font.Readable()) << bytes.size() << " bytes";
        EXPECT_FALSE(font.Has(U'A')) << bytes.size() << " bytes";
    }
}

// GameFontHas must follow the globals: false before any font, true for Cyrillic while
// GameFontLoaded lives, false again once it is destroyed.
TEST(FontCharacters, GameFontHasFollowsTheLoadedFont)
{
    // An earlier test may have left a font loaded, so the no-font case is set up explicitly.
    DropGameFont();
    EXPECT_FALSE(GameFontHas(U'\u0416')) << "no font loaded";
    {
        const GameFontLoaded font;
        EXPECT_TRUE(GameFontHas(U'\u0416'));
        EXPECT_FALSE(GameFontHas(U'\u5B57'));
    }
    EXPECT_FALSE(GameFontHas(U'\u0416')) << "the font released";
}

// Well-formed UTF-8 only: every malformed sequence is one refused byte, and
// reading goes on at the next.
TEST(Utf8, TakesWellFormedTextOnlyAndGoesOnByteByByte)
{
    // Short name so the refused bytes in the table below stay readable.
    constexpr char32_t X = NotUtf8;
    const struct {
        const char* Name;
        std::string Bytes;
        std::u32string Read;  // NotUtf8 for a refused byte
    } cases[] = {
        {"ASCII", "Ab1", U"Ab1"},
        {"two, three and four bytes", "\xC3\xA9\xE5\xAD\x97\xF0\x9F\x98\x80", U"\u00E9\u5B57\U0001F600"},
        {"the largest of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", U"\u007F\u07FF\uFFFF\U0010FFFF"},
        {"a NUL byte", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"a stray continuation byte", "a\x80z", {U'a', X, U'z'}},
        {"a sequence cut short by the end", "a\xE5\xAD", {U'a', X, X}},
        {"a sequence cut short by a letter", "\xE5q", {X, U'q'}},
        {"overlong forms", "\xC0\x80\xE0\x80\xAF", {X, X, X, X, X}},
        {"a surrogate", "\xED\xA0\x80", {X, X, X}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {X, X, X, X}},
        {"bytes that begin nothing", "\xF8\xFF", {X, X}},
    };
    for (const auto& c : cases) {
        std::u32string read;
        // Each step removes its own byte count from rest; the ASSERT_GT guards the loop, as a step
        // of zero bytes would never shorten rest.
        for (std::string_view rest = c.Bytes; !rest.empty();) {
            const Utf8Step step = NextUtf8(rest);
            ASSERT_GT(step.Bytes, 0u) << c.Name;
            // Example "a\xE5\xAD": E5 begins a three-byte sequence but only AD follows before the
            // end, so E5 is refused alone and AD is then a stray continuation byte, giving {a, X,
            // X}.
            read += step.Character;
            rest.remove_prefix(step.Bytes);
        }
        EXPECT_EQ(read, c.Read) << c.Name;
        // Utf8Characters counts the same units as the loop, a refused byte counting as one, so it
        // equals the decoded length.
        EXPECT_EQ(Utf8Characters(c.Bytes), c.Read.size()) << c.Name;
    }
    // Encoding gives back what decoding took; no scalar value, nothing.
    const std::u32string all = U"A\u00E9\u5B57\U0001F600\U0010FFFF";
    EXPECT_EQ(Utf8(all), "A\xC3\xA9\xE5\xAD\x97\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    EXPECT_EQ(Utf8({0xD800, 0x110000}), "");
    // Taking the last character off, whatever its length.
    std::string text = Utf8(all);
    // At each turn text must equal the encoding of the first `left` characters, so DropLastUtf8
    // must remove exactly one character whether it takes 4 bytes (U+10FFFF), 3, 2 or 1.
    for (std::size_t left = all.size(); left > 0; --left) {
        EXPECT_EQ(text, Utf8(all.substr(0, left)));
        DropLastUtf8(text);
    }
    EXPECT_EQ(text, "");
    // Dropping from an empty string must leave it empty rather than fail.
    DropLastUtf8(text);
    EXPECT_EQ(text, "");
}

TEST(PlayerName, NamesOfEveryScriptTheFontDrawsInARow)
{
    // Greek, Cyrillic, Armenian and Georgian pass only because the loaded font has them; without a
    // font, only ASCII would be drawn.
    const GameFontLoaded font;
    const char* const names[] = {
        "Player",
        "A",
        "7",
        "Anna-Lena",
        "O'Brien",
        "x_y.z",
        "R2-D2",
        "J\u00F6rg M\u00FCller",                                          // Jörg Müller
        "\u017Dofie",                                                     // Žofie
        "\u03A9\u03BC\u03AD\u03B3\u03B1",                                 // Ωμέγα
        "\u0422\u0438\u043C\u0443\u0440",                                 // Тимур
        "\u0531\u0580\u0561\u0574",                                       // Արամ
        "\u10DC\u10D8\u10DC\u10DD",                                       // ნინო
        "abcdefghijklmnop",                                               // 16 characters
        "\u0410\u043B\u0435\u043A\u0441\u0430\u043D\u0434\u0440\u0430 "  // 16 characters, 31 bytes
        "\u041F\u0451\u0442\u0440",
        "a b c d e f g h",
    };
    // A valid name must also be a fixed point of CleanPlayerName, so cleaning never alters what
    // the player typed correctly.
    for (const char* name : names) {
        EXPECT_EQ(PlayerNameProblem(name), "") << name;
        EXPECT_EQ(CleanPlayerName(name), std::optional<std::string>(name)) << name << ": a name cleans to itself";
    }
}

TEST(PlayerName, WhatIsNoNameSaysWhyInALine)
{
    // The font is loaded so that the refused scripts below fail for lacking glyphs, while Cyrillic
    // counts toward the length limit instead.
    const GameFontLoaded font;
    const struct {
        std::string Name;
        std::string Why;
    } cases[] = {
        {"", "Type a name of 1 to 16 characters."},
        {"abcdefghijklmnopq", "A name has 16 characters at most."},
        {"\u0410\u043B\u0435\u043A\u0441\u0430\u043D\u0434\u0440\u0430 \u041F\u0451\u0442\u0440\u043E\u0432",
         "A name has 16 characters at most."},
        {"a\u00ADb", "U+00AD cannot be in a name: the game cannot draw it."},         // a soft hyphen
        {"a\uFEFFb", "U+FEFF cannot be in a name: the game cannot draw it."},
        {"Ann\xFF", "A name is UTF-8 text; this is not."},
        {"\xC0\x80", "A name is UTF-8 text; this is not."},
        {" Anna", "A name cannot begin with a space."},
        {"Anna ", "A name cannot end with a space."},
        {" ", "A name cannot begin with a space."},
        {"Anna  Lee", "A name cannot have two spaces in a row."},
        {"anna@home", "\u201C@\u201D cannot be in a name (letters, digits, spaces and - _ . ' can)."},
        {"\"Q\"", "\u201C\"\u201D cannot be in a name (letters, digits, spaces and - _ . ' can)."},
        {"50\u20AC", "\u201C\u20AC\u201D cannot be in a name (letters, digits, spaces and - _ . ' can)."},
        {"Tab\there", "U+0009 cannot be in a name: the game cannot draw it."},
        {std::string("a\0b", 3), "U+0000 cannot be in a name: the game cannot draw it."},
        {"\x1B[31m", "U+001B cannot be in a name: the game cannot draw it."},
        {"a\u00A0b", "U+00A0 cannot be in a name: the game cannot draw it."},
        {"a\u200Bb", "U+200B cannot be in a name: the game cannot draw it."},
        {"\u5C71\u7530", "U+5C71 cannot be in a name: the game cannot draw it."},                  // 山田
        {"\U0001F600", "U+1F600 cannot be in a name: the game cannot draw it."},                 // 😀
        {"\u05E9\u05DC\u05D5\u05DD", "U+05E9 cannot be in a name: the game cannot draw it."},  // Hebrew
        {"\u0928\u092E", "U+0928 cannot be in a name: the game cannot draw it."},              // Devanagari
        {"e\u0301", "U+0301 cannot be in a name: the game cannot draw it."},                   // a combining mark
        {"\u0661\u0662", "U+0661 cannot be in a name: the game cannot draw it."},              // Arabic digits
        // A character that cannot be is told before the spaces.
        {" a@", "\u201C@\u201D cannot be in a name (letters, digits, spaces and - _ . ' can)."},
    };
    // Messages are compared in full; the last case shows a disallowed character is reported before
    // a leading space.
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerNameProblem(c.Name), c.Why) << c.Name;
        EXPECT_FALSE(IsPlayerName(c.Name)) << c.Name;
    }
}

TEST(PlayerName, UntrustedNamesAreCleanedIntoNamesOrNothing)
{
    const GameFontLoaded font;
    // Sixteen two-byte letters (32 bytes): the limit counts characters, so two more letters are
    // cut and all sixteen are kept.
    const std::string sixteenCyrillic = "\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417"
                                        "\u0418\u0419\u041A\u041B\u041C\u041D\u041E\u041F";
    const struct {
        const char* Name;
        std::string Untrusted;
        std::optional<std::string> Clean;
    } cases[] = {
        {"blanks around and between", "  Anna \t  Lee  ", "Anna Lee"},
        {"line breaks and no-break spaces", "Anna\r\nLee\u00A0Smith\n", "Anna Lee Smith"},
        {"a terminal's escapes", "\x1B[31mRed\x1B[0m", "31mRed0m"},
        {"too long: cut after 16", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},
        {"cut where a space would end it", "abcdefghijklmno pq", "abcdefghijklmno"},
        {"16 Cyrillic letters and more", sixteenCyrillic + "\u0420\u0421", sixteenCyrillic},
        {"bytes that are not UTF-8", "\u0422\u0438\xFF\xFE\u043C\xC0\x80ur", "\u0422\u0438\u043Cur"},
        {"a cut sequence at the end", "Bob\xE5\xAD", "Bob"},
        {"characters the font lacks", "\u5C71\u7530 Taro", "Taro"},
        {"a script drawn right to left", "\u05E9\u05DC\u05D5\u05DD Dan", "Dan"},
        {"a combining mark", "Zoe\u0308", "Zoe"},
        {"a NUL inside", std::string("A\0B", 3), "AB"},
        {"marks that cannot be", "<b>Bold</b>", "bBoldb"},
        {"a space left by a dropped character", "Anna @ Lee", "Anna Lee"},
        {"only emoji", "\U0001F600\U0001F3AE", std::nullopt},
        {"only blanks", " \t\r\n\u3000", std::nullopt},
        {"only control characters", std::string("\0\x01\x7F", 3), std::nullopt},
        {"nothing", "", std::nullopt},
        {"not UTF-8 at all", "\xFF\xFE\xFD", std::nullopt},
    };
    // Every cleaned result must itself be a valid name with no problem; a nullopt result means
    // nothing usable was left.
    for (const auto& c : cases) {
        const std::optional<std::string> clean = CleanPlayerName(c.Untrusted);
        EXPECT_EQ(clean, c.Clean) << c.Name;
        if (clean) {
            EXPECT_EQ(PlayerNameProblem(*clean), "") << c.Name << ": cleaned into no name";
        }
    }
}

// A name of any length is cleaned in time proportional to what is read: a
// megabyte of letters ends at the 16th.
TEST(PlayerName, AHugeNameCostsNoMoreThanItsBytes)
{
    const GameFontLoaded font;
    // One MiB of letters and one MiB of control characters; the first needs only 16 characters
    // read, the second must be scanned through to reach "ok".
    const std::string huge(1u << 20, 'x');
    const std::string junk(1u << 20, '\x01');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CleanPlayerName(huge), std::string(16, 'x'));
    EXPECT_EQ(CleanPlayerName(junk + "ok"), "ok");
    EXPECT_EQ(PlayerNameProblem(huge), "A name has 16 characters at most.");
    // The five-second bound is loose for one megabyte read in linear time but would be exceeded by
    // work that grows much faster than the input.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

// The font decides: a character it lacks cannot be in a name, whatever it
// is; without the game's font only ASCII's letters, digits and marks are
// drawn.
TEST(PlayerName, TheFontDecides)
{
    // A FontQuery that draws only ASCII except 'x', so the font's verdict alone decides.
    const FontQuery withoutX = [](char32_t c) { return c != U'x' && c < 0x80; };
    EXPECT_EQ(PlayerNameProblem("Max", withoutX), "U+0078 cannot be in a name: the game cannot draw it.");
    // Each 'x' is dropped and the space between kept: "Max Mix" becomes "Ma Mi".
    EXPECT_EQ(CleanPlayerName("Max Mix", withoutX), "Ma Mi");
    // '-' is an allowed mark, yet it is refused once the font lacks it.
    EXPECT_EQ(PlayerNameProblem("Ma-x", [](char32_t c) { return c != U'-' && c < 0x80; }),
              "U+002D cannot be in a name: the game cannot draw it.");

    // With no font loaded, only ASCII letters, digits and the allowed marks are drawn, so É and
    // Cyrillic are refused.
    DropGameFont();
    EXPECT_EQ(PlayerNameProblem("Anna-Lee 2"), "");
    EXPECT_EQ(PlayerNameProblem("\u00C9mile"), "U+00C9 cannot be in a name: the game cannot draw it.");
    EXPECT_EQ(PlayerNameProblem("\u0422\u0438\u043C"), "U+0422 cannot be in a name: the game cannot draw it.");
    // The Cyrillic word is dropped, then the space it leaves at the front, leaving "Anna".
    EXPECT_EQ(CleanPlayerName("\u0422\u0438\u043C\u0443\u0440 Anna"), "Anna");
}
