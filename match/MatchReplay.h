// A recorded match played again: in the window as it was seen (PlayBackMatch)
// or without one, as fast as it goes, compared with the digests the recording
// keeps (CheckRecordedMatch). Both restore the recorded start and advance the
// match by the frame steps the live match takes (match/MatchFrame.h), fed
// the recorded frames' events, input, durations and rand() values. Owned by
// the match; the command line calls them.
#pragma once

#include "replay/ReplayRecording.h"

#include <string>

// Plays the recording in MainWindow: the same world, combatants, bullets,
// status lines, banner and sounds, each frame shown for its recorded
// duration. P and Space pause and resume the playback; F, the close box and
// Escape behave as everywhere (Escape and the close box end it). Returns at
// the recording's last frame or when the window is closed.
void PlayBackMatch(const ReplayRecording& recording);

struct ReplayCheck {
    bool Same = true;
    int Frames = 0;         // frames replayed
    std::string Outcome;    // "Player Wins", "Bot2 Wins" or "cut short"
    std::string Difference; // the first frame that differs and what, when !Same
};

// Replays every frame without a window and compares: the combatants and
// bullets after every frame, the world where the recording has its digest,
// the values of rand() drawn, the end and its winner. Stops at the first
// frame that differs.
ReplayCheck CheckRecordedMatch(const ReplayRecording& recording);
