/*
 * Parses whitespace-separated signed decimal integers from text that arrives in pieces, keeping
 * its place in a small state machine so that a number split across two pieces is read whole. Feed
 * moves each piece through the Space, Sign and Digits phases. Complete stores a number only once a
 * non-digit follows it or Finish marks the end of the text. A failure or a full buffer sets Done,
 * after which nothing more is stored.
 */
#include "world/LevelNumbers.h"

namespace {

// The magnitude of the most negative 32-bit value; anything above it fails
// whatever the sign, so the magnitude stops growing one past it.
constexpr std::uint64_t LargestMagnitude = 2147483648u;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

LevelNumberReader::LevelNumberReader(std::int32_t* cells, int capacity)
    : Cells(cells), Capacity(capacity)
{
    // With no room at all the reader starts finished, so Cells is never written.
    if (Capacity <= 0)
        Phase = State::Done;
}

bool LevelNumberReader::Complete()
{
    // With a minus sign the limit is 2147483648, so "-2147483648" stores the lowest int32, while
    // an unsigned "2147483648" exceeds 2147483647 and fails.
    const std::uint64_t limit = Negative ? LargestMagnitude : LargestMagnitude - 1;
    if (Magnitude > limit) {
        Phase = State::Done;
        return false;
    }
    const std::int64_t value = Negative ? -static_cast<std::int64_t>(Magnitude)
                                        : static_cast<std::int64_t>(Magnitude);
    Cells[Stored++] = static_cast<std::int32_t>(value);
    Phase = Stored == Capacity ? State::Done : State::Space;
    return Phase != State::Done;
}

bool LevelNumberReader::Feed(const char* text, std::size_t size)
{
    const char* p = text;
    const char* const end = text + size;
    while (p != end && Phase != State::Done) {
        switch (Phase) {
        case State::Space:
            while (p != end && IsSpace(*p))
                ++p;
            if (p == end)
                break;
            Negative = *p == '-';
            Magnitude = 0;
            if (*p == '-' || *p == '+') {
                Phase = State::Sign;
                ++p;
            } else if (IsDigit(*p)) {
                Phase = State::Digits;
            } else {
                Phase = State::Done;
            }
            break;
        case State::Sign:
            // Sign consumes nothing: it waits for the character after the sign, which may arrive
            // in a later piece.
            Phase = IsDigit(*p) ? State::Digits : State::Done;
            break;
        case State::Digits:
            while (p != end && IsDigit(*p)) {
                Magnitude = Magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
                // Clamping to one past the limit stops the multiply from overflowing however many
                // digits follow, and the number still fails in Complete.
                if (Magnitude > LargestMagnitude)
                    Magnitude = LargestMagnitude + 1;
                ++p;
            }
            // The character that ends the number stays for the next extraction.
            if (p != end)
                Complete();
            break;
        case State::Done:
            break;
        }
    }
    return Phase != State::Done;
}

void LevelNumberReader::Finish()
{
    // A sign with no digits after it ends here without storing anything.
    if (Phase == State::Digits)
        Complete();
    Phase = State::Done;
}
