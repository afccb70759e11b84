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

// Plays the recording in MainWindow: the same world, combatants, bullets,
// status lines, banner and sounds, each frame shown for its recorded
// duration; when drawing falls behind (a slow or busy machine), frames are
// stepped without drawing until it catches up. P and Space hold and resume
// the playback; F, the close box and Escape behave as everywhere (Escape and
// the close box end it). Returns at the recording's last frame or when the
// window is closed.
void PlayBackMatch(ReplayReader& reader);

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
    // shots, <N> blasts, <N> hits taken, health <H>".
    std::vector<std::string> Statistics;
};

// Replays every frame without a window and compares: the values of rand()
// drawn in every frame, the combatants and bullets and the world where the
// recording keeps their digests, the end and its winner. Stops at the first
// frame that differs. A run of paused frames that read nothing new is passed
// over whole (the match is the same in each; only the view would scroll),
// unless `everyFrame` asks for each to be played (a test of the view).
ReplayCheck CheckRecordedMatch(ReplayReader& reader, bool everyFrame = false);
