// The four sound effects of the game, synthesised from fixed seeds: the same
// samples on every run. Mono, 44,100 samples per second, 16-bit PCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

constexpr unsigned SampleRate = 44100;

struct Effect {
    const char* File;                  // name inside data/sounds
    std::vector<std::int16_t> Samples; // mono, SampleRate per second
};

// A bullet striking the terrain: a short crisp crack over a small thump.
Effect BulletStrike();
// A blast: a deep boom that rolls off over about a second and a half.
Effect Blast();
// A shot: a very short snap that drops in pitch.
Effect Shot();
// A menu press: a short click followed by silence. The game asks for it in
// every frame the button is held, and a sound plays again only once it has
// ended, so the silent tail keeps the repeats to a tick rather than a drone.
Effect Select();

std::vector<Effect> AllEffects();

// The samples as a RIFF WAVE file: PCM, 1 channel, 16 bits.
std::string WaveFile(const std::vector<std::int16_t>& samples);

}  // namespace sounds
