/*
 * An additive generator over 31 words: each step adds the word at Rear into the one at Front, and
 * both indices advance, keeping three apart. Seeding fills the words with the multiplicative
 * recurrence and throws away the first 310 outputs. RandomSequence either steps its own state or
 * replays a given list, and may record every value it hands out.
 */
#include "platform/GameRandom.h"

namespace {

constexpr int Degree = 31;
constexpr int Separation = 3;
constexpr int Discarded = 10 * Degree;

}  // namespace

RandomSequence GameRandom;

RandomState UnseededRandomState()
{
    return SeededRandomState(1);
}

RandomState SeededRandomState(std::uint32_t seed)
{
    // Seeding: r[0] = seed, r[i] = 16807 r[i-1] mod (2^31 - 1), computed by
    // Schrage's method so that no product leaves 32 bits.
    RandomState state;
    // A seed of 0 would make every word 0 for good, so it is taken as 1.
    std::int32_t word = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    state.Words[0] = word;
    for (int i = 1; i < Degree; ++i) {
        // 127773 is (2^31 - 1) / 16807 rounded down, and 2836 is the remainder.
        const std::int32_t hi = word / 127773;
        const std::int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += 2147483647;
        state.Words[static_cast<std::size_t>(i)] = word;
    }
    state.Front = Separation;
    state.Rear = 0;
    for (int i = 0; i < Discarded; ++i)
        NextRandom(state);
    return state;
}

std::int32_t NextRandom(RandomState& state)
{
    std::int32_t& front = state.Words[state.Front];
    // The addition is unsigned, so it wraps mod 2^32; the shift gives 0 to 2^31 - 1.
    const std::uint32_t sum = static_cast<std::uint32_t>(front) + static_cast<std::uint32_t>(state.Words[state.Rear]);
    front = static_cast<std::int32_t>(sum);
    state.Front = static_cast<std::uint8_t>((state.Front + 1) % Degree);
    state.Rear = static_cast<std::uint8_t>((state.Rear + 1) % Degree);
    return static_cast<std::int32_t>(sum >> 1);
}

bool ValidRandomState(const RandomState& state)
{
    // For example Front 2 and Rear 30 give (2 + 31 - 30) % 31 = 3, which is valid.
    return state.Front < Degree && state.Rear < Degree && (state.Front + Degree - state.Rear) % Degree == Separation;
}

std::int32_t RandomSequence::Draw()
{
    std::int32_t value = 0;
    if (Replayed) {
        const std::size_t at = Given++;
        // Past the end of the replayed list the draw gives 0, and Given still advances.
        value = at < Replayed->size() ? (*Replayed)[at] : 0;
    } else {
        value = NextRandom(State);
    }
    if (Keep)
        Keep->push_back(value);
    return value;
}

int GameRand()
{
    return static_cast<int>(GameRandom.Draw());
}
