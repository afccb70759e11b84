/*
 * Sends each cue to the gathering vector while it is set, otherwise plays it at once.
 */
#include "platform/SoundCues.h"

std::vector<SoundCue>* GatheredCues = nullptr;

void PlayCue(Sound& sound, int source)
{
    if (GatheredCues)
        GatheredCues->push_back(SoundCue{&sound, source});
    else
        sound.Play();
}
