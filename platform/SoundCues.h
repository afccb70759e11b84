// The sounds a match's simulation asks for (a shot, a bullet striking the
// terrain, a blast), with the place whose doing each is. Played at once,
// unless a frame gathers them: network play runs some frames more than once
// (a prediction corrected) and must play each sound once, and none for a
// shot a correction undid (match/NetSession.h decides). Owned by the shell.
#pragma once

#include "platform/Audio.h"

#include <vector>

struct SoundCue {
    Sound* Which = nullptr;
    int Source = 0;  // the place (0..3) whose shot, bullet or blast it is
    bool operator==(const SoundCue&) const = default;
};

// Plays the sound, or adds the cue to GatheredCues while that is set.
void PlayCue(Sound& sound, int source);

// While set, the cues of the running frame go here instead of playing.
extern std::vector<SoundCue>* GatheredCues;
