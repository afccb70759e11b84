// The number reader of the level files: turns level text, fed in pieces of any
// size, into block types exactly as formatted extraction of an int from a text
// stream does in the classic locale, and stops at the first failed extraction.
#pragma once

#include <cstddef>
#include <cstdint>

// Each extraction skips whitespace (space, \t, \n, \v, \f, \r), takes an
// optional + or - and then every decimal digit that follows; it fails when no
// digit follows, or when the value lies outside the signed 32-bit range. The
// character that ends a number is not part of it ("12-3" holds 12 and -3).
// After the first failure, or once Capacity numbers are stored, the reader
// wants no more input.
class LevelNumberReader {
public:
    // Stores the numbers read into cells[0 .. capacity-1], in order.
    LevelNumberReader(std::int32_t* cells, int capacity);

    // Reads the next piece of the text. Returns whether more input is wanted.
    bool Feed(const char* text, std::size_t size);

    // The end of the text: a number that runs up to it is complete.
    void Finish();

    // How many numbers have been stored so far.
    int Count() const { return Stored; }

    // Whether more input is wanted (no failure yet, capacity not reached).
    bool Wanting() const { return Phase != State::Done; }

private:
    enum class State { Space, Sign, Digits, Done };

    // Ends the number in progress; false when it is out of range.
    bool Complete();

    std::int32_t* Cells = nullptr;
    int Capacity = 0;
    int Stored = 0;
    State Phase = State::Space;
    bool Negative = false;
    std::uint64_t Magnitude = 0;  // saturates just above 2^31
};
