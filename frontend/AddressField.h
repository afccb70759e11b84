// The address a player types on the join screen, "HOST" or "HOST:PORT": what
// each typed character does to it. Pure logic, fed with the characters of
// the window's TextEntered events; the join screen draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The longest address the field takes: a host name of 253 characters (the
// longest the resolver takes), ':' and a port of five digits.
constexpr std::size_t MaxAddressLength = 253 + 1 + 5;

// Letters, digits, '.', ':' and '-': every character of a name, an IPv4
// address and a port, and nothing that could make the text anything else.
bool AddressCharacter(std::uint32_t unicode);

enum class FieldChange { None, Edited, Submitted };

class AddressField {
public:
    // One typed character: an address character is added while the text is
    // shorter than MaxAddressLength; Backspace (8) takes the last one off;
    // Enter (13, or 10) submits the text as it stands; anything else (a
    // blank, control keys, other letters of other scripts) changes nothing.
    FieldChange Type(std::uint32_t unicode);

    const std::string& Text() const { return Typed; }
    void Clear() { Typed.clear(); }

private:
    std::string Typed;
};
