// A match played ahead of what is certain: network play's host and guests
// show each frame at once with what they know (their own hands, and the
// others' as they last were), and run again the frames after the last
// certain one whenever what those frames read turns out otherwise. Owned by
// network play's matches (match/HostedMatch.cpp, match/GuestMatch.cpp); the
// match itself is the one frame loop's (match/FrameLoop.h), saved and
// restored whole (match/Match.h).
//
// Time is the match's clock: microseconds from the start of its first frame,
// the sum of the frames' durations (each rounded to the microsecond), the
// same on every machine for the frames every machine plays. Moments of
// people (what they hold from a stamp on, their pause presses and absences)
// are placed in frames by it: a moment stamped s belongs to the first frame
// that starts at s or after.
#pragma once

#include "match/FrameLoop.h"
#include "match/Match.h"

#include "net/NetMessages.h"

#include <cstdint>
#include <deque>
#include <vector>

using MatchMicros = std::int64_t;

// A frame's duration on the match's clock.
MatchMicros MicrosOf(float seconds);

// The sounds of frames that may run more than once: each sound is played
// once, when a frame first asks for it, and not again when a frame run
// again asks for it anew at about the same moment; a sound that a frame run
// again no longer asks for (a shot a correction undid) is not played again
// either. A sound first asked for long after its moment is not played.
class CuePlayer {
public:
    // The frames from `from` on run again: their sounds may be claimed anew.
    void Rerun(MatchMicros from);
    // A frame that started at `at` asked for these sounds; `now` is the
    // newest frame's start.
    void Take(const std::vector<SoundCue>& cues, MatchMicros at, MatchMicros now);
    // Sounds of frames before `before` can no longer be asked for again.
    void Forget(MatchMicros before);

    // A sound asked for again matches one played within this of it.
    static constexpr MatchMicros Tolerance = 60000;
    // A sound first asked for later than this after its moment is not played.
    static constexpr MatchMicros Late = 400000;

    int Played = 0;  // sounds played (tests and figures)

private:
    struct PlayedCue {
        SoundCue Cue;
        MatchMicros At = 0;
        bool Claimed = true;
    };
    std::deque<PlayedCue> Cues;
};

// What one person did over time, as moments (net/NetMessages.h NetMoment):
// the input at any moment, and the presses and absences between two.
class PlaceMoments {
public:
    // Adds a moment; one stamped at or before the newest kept is taken as
    // coming right after it (a moment that arrived late).
    void Add(const NetMoment& moment);
    // The input from the newest moment stamped at or before `at`, else
    // `before` (what was certain before the first kept moment).
    ReplayInput InputAt(MatchMicros at, const ReplayInput& before) const;
    // The moments stamped in (after, upTo] with a press or an absence.
    std::vector<NetMoment> EventsIn(MatchMicros after, MatchMicros upTo) const;
    // Drops the moments stamped at or before `upTo` but the newest of them,
    // whose input stays what holds from then on; its press and absence are
    // spent.
    void Spend(MatchMicros upTo);
    // Drops every moment stamped at or before `upTo`.
    void Drop(MatchMicros upTo);

    const std::deque<NetMoment>& Kept() const { return Moments; }
    // The most kept: a flood of moments from a peer keeps the newest.
    static constexpr std::size_t MaxKept = 512;

private:
    std::deque<NetMoment> Moments;  // stamps rising
};

// The frame a moment's press or absence becomes in the place's frame: for
// place 0 window events (P pressed; the focus lost), for the others place
// events.
void AddMomentEvents(const NetMoment& moment, int place, FrameRead& read);

// The live match with the certain state saved: the frames after it can be
// run again from there (Rerun), and certain frames stepped onto it
// (Confirm). Sounds of every frame it steps go through its CuePlayer, and
// F1 saves nothing in a frame run again.
class Rollback {
public:
    // The match as it is now is certain: its clock at 0.
    explicit Rollback(Match& match);
    ~Rollback();
    Rollback(const Rollback&) = delete;
    Rollback& operator=(const Rollback&) = delete;

    // Puts the live match back to the certain state, if it has gone past it.
    void ToBase();
    // Steps a certain frame onto the certain state (the live match goes
    // back to it first): the new certain state. The caller reads what it
    // left in the match before anything else steps it.
    void Confirm(const FrameRead& read, float seconds, bool playerThere, MatchMicros now);
    // The live match, one frame of `seconds` past the certain state, is
    // certain as it stands (the frame read what it should have).
    void TakeAsBase(float seconds);
    // Steps a frame ahead of the certain state, not drawn (run again).
    void Ahead(const FrameRead& read, float seconds, bool playerThere, MatchMicros start, MatchMicros now);
    // After the frame loop stepped the live frame that started at `start`:
    // its sounds.
    void Stepped(MatchMicros start, MatchMicros now);

    Match& Live;
    MatchMicros BaseClock = 0;  // the clock at the end of the certain state
    bool Past = false;          // the live match has stepped past the certain state
    CuePlayer Cues;
    // Figures: times the live match went back, frames run again.
    std::uint64_t Rollbacks = 0;
    std::uint64_t FramesRerun = 0;

private:
    MatchSave Base;
};

// The most a match plays ahead of its certain state; past it a guest holds
// its picture until the host's frames come.
constexpr MatchMicros MaxAheadMicros = 1500000;
