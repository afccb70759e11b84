// UTF-8 as the game reads and writes it: decoding that takes only
// well-formed text (no overlong forms, no surrogates, nothing beyond
// U+10FFFF), one character at a time, and encoding of a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What NextUtf8 gives for a byte that does not begin a well-formed sequence.
inline constexpr char32_t NotUtf8 = 0xFFFFFFFFu;

struct Utf8Step {
    char32_t Character = NotUtf8;
    std::size_t Bytes = 0;  // 0 only for empty text
};

// The character at the start of `text` and how many bytes it takes; for a
// byte that does not begin a well-formed sequence (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a value beyond
// U+10FFFF), NotUtf8 and 1, so that a reader goes on at the next byte.
Utf8Step NextUtf8(std::string_view text);

// True for a Unicode scalar value: up to U+10FFFF and not a surrogate.
bool IsScalarValue(char32_t character);

// Appends the character's UTF-8 bytes; a value that is not a scalar value
// appends nothing.
void AppendUtf8(std::string& text, char32_t character);

// The number of characters in well-formed text (each byte NextUtf8 refuses
// counts as one).
std::size_t Utf8Characters(std::string_view text);

// Takes the last character off well-formed text (nothing off empty text).
void DropLastUtf8(std::string& text);
