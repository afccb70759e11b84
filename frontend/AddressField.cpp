/*
 * Applies one typed character to the address text, sorting it into submit, erase, append or
 * ignore.
 */
#include "frontend/AddressField.h"

namespace {

constexpr std::uint32_t Backspace = 8;
constexpr std::uint32_t Return = 13;
constexpr std::uint32_t LineFeed = 10;

}  // namespace

bool AddressCharacter(std::uint32_t unicode)
{
    return (unicode >= 'a' && unicode <= 'z') || (unicode >= 'A' && unicode <= 'Z') ||
           (unicode >= '0' && unicode <= '9') || unicode == '.' || unicode == ':' || unicode == '-';
}

FieldChange AddressField::Type(std::uint32_t unicode)
{
    // Enter is checked first, so a full-length text can still be submitted, unchanged.
    if (unicode == Return || unicode == LineFeed)
        return FieldChange::Submitted;
    if (unicode == Backspace) {
        if (Typed.empty())
            return FieldChange::None;
        Typed.pop_back();
        return FieldChange::Edited;
    }
    // At 259 characters further address characters are dropped, yet Backspace still shortens the
    // text. Only ASCII passes, so the cast to char is exact.
    if (!AddressCharacter(unicode) || Typed.size() >= MaxAddressLength)
        return FieldChange::None;
    Typed += static_cast<char>(unicode);
    return FieldChange::Edited;
}
