// The game's one sequence of random numbers: the values the C library's
// rand() gives when it is never seeded, from a generator of the game's own
// whose state can be copied out and put back, so that a match saved and
// restored draws again exactly what it drew before (network play re-runs
// frames). Owned by the shell; the map recipes' tints and the bots' spread
// draw from it, in that order of the run, as they did from rand().
//
// The algorithm is the additive feedback generator of the GNU C library's
// random(), TYPE_3 (degree 31, separation 3), seeded with 1: r[i] =
// r[i-31] + r[i-3] in 32-bit unsigned arithmetic, each value r[i] >> 1 in
// 0..2^31 - 1, after 310 values thrown away. Recordings made while the game
// drew from rand() replay unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The generator's whole state: 31 words and the places of its two taps.
struct RandomState {
    std::array<std::int32_t, 31> Words{};
    std::uint8_t Front = 3;  // 0..30
    std::uint8_t Rear = 0;   // 0..30, (Front - Rear) mod 31 == 3
    bool operator==(const RandomState&) const = default;
};

// The state rand() starts with in a program that never seeds it, and the
// one srand(seed) gives (seed 0 counts as 1).
RandomState UnseededRandomState();
RandomState SeededRandomState(std::uint32_t seed);
// The next value in 0..RandomMax, and the state moved on.
std::int32_t NextRandom(RandomState& state);
constexpr std::int32_t RandomMax = 2147483647;
// Whether a state could have come from the generator: taps 3 apart (a
// state from outside, such as the network, is checked before it is used).
bool ValidRandomState(const RandomState& state);

// Where GameRand draws from: the generator, or a recording's values. A
// match's frame keeps the values it draws (a recording keeps them, network
// play compares them); nothing is kept between frames.
class RandomSequence {
public:
    std::int32_t Draw();

    RandomState State = UnseededRandomState();
    // While set, every value drawn is appended here.
    std::vector<std::int32_t>* Keep = nullptr;
    // While set, Draw gives these values in order (0 past their end) and
    // the generator stands still; Given counts how many were asked for.
    const std::vector<std::int32_t>* Replayed = nullptr;
    std::size_t Given = 0;
};

extern RandomSequence GameRandom;

// GameRandom.Draw(), as an int.
int GameRand();
