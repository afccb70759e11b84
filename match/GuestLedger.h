// What a host knows of its guests' hands in a match: each guest's moments
// as they arrive (each taken once, however often its Inputs repeat it), how
// far its moments are all in, and from these what each of the host's frames
// reads of its guests and whether a frame can be certain. Owned by the
// host's side of a network match (match/HostedMatch.cpp).
//
// The rule of the certain frames: a frame reads each guest's input as the
// guest's newest moment stamped at or before the frame's start, and the
// presses and absences stamped since the frame before; a frame is certain
// once every guest still in the match has told its moments up to the
// frame's start, or ConfirmWindowMicros after the frame started, or when
// MaxUncertainFrames wait. A moment that arrives after the frame it was
// stamped for is certain counts from the first frame not yet certain: the
// last one known holds until then.
#pragma once

#include "match/FrameLoop.h"
#include "match/Rollback.h"

#include "net/NetMessages.h"

#include <array>
#include <cstdint>

constexpr MatchMicros ConfirmWindowMicros = 250000;
constexpr std::size_t MaxUncertainFrames = 240;

class GuestLedger {
public:
    // A guest's Input: its moments not seen before kept, how far it has
    // told them noted.
    void Take(int place, const NetInput& input);
    // The guests' part of a frame of read.Humans starting at `start`: each
    // guest's input then, its presses and absences stamped in (after,
    // start]. For the first frame not yet certain, `after` is the earliest
    // time: every moment not yet spent.
    void Fill(FrameRead& read, MatchMicros after, MatchMicros start) const;
    // Whether the guests of `places` have told every moment up to `start`.
    bool AllIn(std::uint8_t places, MatchMicros start) const;
    // The frame that started at `start` is certain: the presses and
    // absences it read are spent.
    void Spend(MatchMicros start);

    // The newest stamp taken from a guest (-1 before any).
    MatchMicros Received(int place) const { return Guests[static_cast<std::size_t>(place)].Received; }
    const PlaceMoments& Moments(int place) const { return Guests[static_cast<std::size_t>(place)].Moments; }

private:
    struct Guest {
        PlaceMoments Moments;
        MatchMicros Through = -1;   // its moments are all here up to this stamp
        MatchMicros Received = -1;  // the newest stamp taken
    };
    std::array<Guest, ReplaySeats> Guests;
};

// Whether a frame that started at `start` is certain, `now` being the
// start of the host's newest frame and `uncertain` the frames waiting.
bool FrameCertain(MatchMicros start, MatchMicros now, std::size_t uncertain, bool allIn);
