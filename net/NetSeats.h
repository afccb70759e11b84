// Who sits where on a host: the rules that give guests the bots' places,
// seats 1..3, and take them back. Pure logic, owned by NetHost; no network.
//
// A guest takes the lowest free seat, so guests sit in the order they joined
// (a seat freed by a leaver goes to the next to join). A fourth guest finds
// none: the host refuses it as full. A guest that joins during a match keeps
// its seat but waits: it plays from the next match, and the current match
// plays its place as it was (a bot, or the guest who left it). A guest that
// leaves frees its seat at once; during a match its place goes on as a bot
// from that frame.
#pragma once

#include "net/NetMessages.h"

class NetSeats {
public:
    // The seat a newly accepted guest takes, 1..3, or 0 when every seat is
    // taken.
    int Join();
    // Frees `seat`; nothing for a free or invalid seat.
    void Leave(int seat);

    // A match starts: every seated guest plays in it, until EndMatch.
    void StartMatch();
    void EndMatch();

    bool Taken(int seat) const;
    // The guest of `seat` plays in the current match (false outside one).
    bool Plays(int seat) const;
    bool InMatch() const { return Matching; }
    int FreeSeats() const;
    // What the guests are told: the taken seats and whether a match is on.
    NetLobby Lobby() const;

private:
    static std::uint8_t Bit(int seat) { return static_cast<std::uint8_t>(1u << (seat - 1)); }
    static bool Valid(int seat) { return seat >= 1 && seat <= NetMaxGuests; }

    std::uint8_t TakenBits = 0;    // bit s-1: seat s has a guest
    std::uint8_t PlayingBits = 0;  // bit s-1: seat s's guest plays in the match
    bool Matching = false;
};
