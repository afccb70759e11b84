/*
 * Decodes and encodes UTF-8 one scalar value at a time. NextUtf8 is the one decoder: it gives a
 * character and its byte count, or NotUtf8 with one byte (zero only for empty input), so every
 * loop over it advances. Utf8Characters and DropLastUtf8 are built on it, and AppendUtf8 writes
 * the reverse encoding.
 */
#include "platform/Utf8.h"

namespace {

bool Continuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

bool IsScalarValue(char32_t character)
{
    return character <= 0x10FFFFu && (character < 0xD800u || character > 0xDFFFu);
}

Utf8Step NextUtf8(std::string_view text)
{
    if (text.empty())
        return {NotUtf8, 0};
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80u)
        return {first, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;  // below it the form is overlong
    if ((first & 0xE0u) == 0xC0u) {
        length = 2;
        value = first & 0x1Fu;
        smallest = 0x80u;
    } else if ((first & 0xF0u) == 0xE0u) {
        length = 3;
        value = first & 0x0Fu;
        smallest = 0x800u;
    } else if ((first & 0xF8u) == 0xF0u) {
        length = 4;
        value = first & 0x07u;
        smallest = 0x10000u;
    } else {
        return {NotUtf8, 1};
    }
    // A sequence cut short counts as one bad byte, so the caller resumes at the next byte.
    if (text.size() < length)
        return {NotUtf8, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if (!Continuation(byte(i)))
            return {NotUtf8, 1};
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms and surrogates are refused: C0 80 decodes to 0, below 0x80, and ED A0 80
    // decodes to 0xD800.
    if (value < smallest || !IsScalarValue(value))
        return {NotUtf8, 1};
    return {value, length};
}

void AppendUtf8(std::string& text, char32_t character)
{
    // A surrogate or a value above 0x10FFFF appends nothing.
    if (!IsScalarValue(character))
        return;
    const auto put = [&text](char32_t bits) { text += static_cast<char>(static_cast<unsigned char>(bits)); };
    if (character < 0x80u) {
        put(character);
    } else if (character < 0x800u) {
        put(0xC0u | (character >> 6));
        put(0x80u | (character & 0x3Fu));
    } else if (character < 0x10000u) {
        put(0xE0u | (character >> 12));
        put(0x80u | ((character >> 6) & 0x3Fu));
        put(0x80u | (character & 0x3Fu));
    } else {
        // For example, U+1F600 becomes F0 9F 98 80.
        put(0xF0u | (character >> 18));
        put(0x80u | ((character >> 12) & 0x3Fu));
        put(0x80u | ((character >> 6) & 0x3Fu));
        put(0x80u | (character & 0x3Fu));
    }
}

std::size_t Utf8Characters(std::string_view text)
{
    std::size_t count = 0;
    while (!text.empty()) {
        // Each byte that is not UTF-8 counts as one character.
        text.remove_prefix(NextUtf8(text).Bytes);
        ++count;
    }
    return count;
}

void DropLastUtf8(std::string& text)
{
    if (text.empty())
        return;
    std::size_t start = text.size() - 1;
    // Steps back over at most three continuation bytes to a possible lead byte: for "a" followed
    // by E2 82 AC, start stops at the E2.
    while (start > 0 && text.size() - start < 4 && Continuation(static_cast<unsigned char>(text[start])))
        --start;
    // A start that does not begin the sequence that ends the text (a stray
    // continuation byte) gives up only the last byte.
    if (NextUtf8(std::string_view(text).substr(start)).Bytes != text.size() - start)
        start = text.size() - 1;
    text.erase(start);
}
