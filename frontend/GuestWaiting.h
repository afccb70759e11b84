// What a joined guest's waiting screen knows, taken from its link's events
// one by one: its seat, who else is there, whether a match is on, and when
// to play the host's match or to leave. Pure logic, no window and no
// network, so that it can be driven by hand-made events.
#pragma once

#include "net/NetEvents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GuestWaiting {
public:
    enum class Next : std::uint8_t {
        Wait,  // nothing to do but show the new state
        Play,  // the host started a match: play it (Start)
        Leave, // the link is over (a refusal, the host gone): say Line
    };
    struct Step {
        Next Do = Next::Wait;
        NetStart Start;
        std::string Line;  // as the screen says it
    };

    // One event of the guest's Poll, in order.
    Step Take(const NetEvent& event);
    // The guest's match ended and the link goes on: the host chooses a map
    // again, with the guests of `lobby` when the match heard a Lobby (its
    // Lobby saying so may have gone to the match).
    void MatchEnded(const std::optional<NetLobby>& lobby = std::nullopt);

    bool Joined() const { return Seat > 0; }
    // The places taken, the guest's own marked (GuestLobbyLines), once
    // joined; empty before.
    std::vector<std::string> PlaceLines() const;
    // What the guest waits for: the host, a map, or the end of a match on
    // when the guest joined.
    std::string StatusLine() const;

private:
    int Seat = 0;
    NetLobby Lobby;
};
