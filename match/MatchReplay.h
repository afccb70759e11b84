// A recorded match played again through the match's one frame loop
// (match/FrameLoop.h), with the recording as the frame source: in the window
// as it was seen (PlayBackMatch), or without one, as fast as it goes,
// compared with the digests the recording keeps (CheckRecordedMatch). Both
// restore the recorded start and feed every frame its recorded events,
// input, duration and rand() values. Owned by the match; the command line
// calls them.
//
// Both take a reader that has read nothing beyond the start state; its file
// must have been read through once already (ReadThrough) and found whole or
// cut, since a frame of a refused file must not be acted on.
#pragma once

#include "replay/ReplayReader.h"

#include <cstdint>
#include <string>
#include <vector>

// The longest a playback shows one frame, or one run of paused frames: a
// longer pause (a player away from the game) or stall passes in this time.
constexpr double MostShownSeconds = 10.0;

struct PlaybackResult {
    // Frames the frame loop played: every frame, but a run of paused frames
    // counts as the pieces it was shown in.
    std::uint64_t Frames = 0;
    // Why the playback stopped before the recording's end, or empty.
    std::string Stopped;
};

// Plays the recording in MainWindow: the same world, combatants, bullets,
// status lines, banner and sounds, each frame shown for its recorded
// duration; when drawing falls behind (a slow or busy machine), frames are
// stepped without drawing until it catches up; no frame is shown longer than
// `mostShownSeconds`. A run of paused frames (FrameCoding.h) is taken whole,
// however many frames it holds, and shown for its recorded time, but at most
// `mostShownSeconds`, in a few frames that share its duration (at most 60 a
// second): the view scrolls as recorded, faster when the pause is cut
// short. A run while the match plays, which no
// recording holds, stops the playback there (Stopped says so). P and Space
// hold and resume the playback; F, the close box and Escape behave as
// everywhere (Escape and the close box end it). Returns at the recording's
// last frame or when the window is closed.
PlaybackResult PlayBackMatch(ReplayReader& reader, double mostShownSeconds = MostShownSeconds);

struct ReplayCheck {
    bool Same = true;
    std::uint64_t Frames = 0;  // frames replayed
    // Of them, those the check played one by one: a run of paused frames
    // that read nothing new is passed over whole.
    std::uint64_t Played = 0;
    // How the recording ends: "Player Wins", "Bot2 Wins", "closed",
    // "recording full", or "cut at frame N" for a cut file.
    std::string Outcome;
    std::string Difference; // the first frame that differs and what, when !Same
    // One line a place, at the end of the replay: "<name>: <human|bot>, <N>
    // shots, <N> blasts, <N> hits taken, health <H>" for a place one kind
    // played throughout; for a place a person left or joined, who played it
    // and until when in play time (paused frames not counted), then its
    // figures: "Player 2: human until 0:41, then Bot1; 12 shots, 2 blasts, 9
    // hits taken, health 0". Each name is the one the match shows.
    std::vector<std::string> Statistics;
};

// Replays every frame without a window and compares: the values of rand()
// drawn in every frame, the combatants and bullets and the world where the
// recording keeps their digests, the end and its winner. Stops at the first
// frame that differs. A run of paused frames that read nothing new is passed
// over whole (the match is the same in each; only the view would scroll),
// unless `everyFrame` asks for each to be played (a test of the view); a run
// while the match plays, which no recording holds, differs.
ReplayCheck CheckRecordedMatch(ReplayReader& reader, bool everyFrame = false);
