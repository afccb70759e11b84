/*
 * Keeps seats 1..3 as bits in TakenBits and PlayingBits; StartMatch copies TakenBits into
 * PlayingBits, so a guest who joins during a match is seated but does not play, and Leave clears
 * both bits.
 */
#include "net/NetSeats.h"

#include <bit>

int NetSeats::Join()
{
    for (int seat = 1; seat <= NetMaxGuests; ++seat)
        if (!Taken(seat)) {
            TakenBits |= Bit(seat);
            return seat;
        }
    return 0;
}

void NetSeats::Leave(int seat)
{
    if (!Valid(seat))
        return;
    TakenBits &= static_cast<std::uint8_t>(~Bit(seat));
    PlayingBits &= static_cast<std::uint8_t>(~Bit(seat));
}

void NetSeats::StartMatch()
{
    Matching = true;
    PlayingBits = TakenBits;
}

void NetSeats::EndMatch()
{
    Matching = false;
    PlayingBits = 0;
}

bool NetSeats::Taken(int seat) const { return Valid(seat) && (TakenBits & Bit(seat)); }

bool NetSeats::Plays(int seat) const { return Matching && Valid(seat) && (PlayingBits & Bit(seat)); }

// With seats 1 and 3 taken, TakenBits is 0b101, popcount is 2 and one seat is free.
int NetSeats::FreeSeats() const { return NetMaxGuests - std::popcount(TakenBits); }

NetLobby NetSeats::Lobby() const { return {TakenBits, Matching}; }
