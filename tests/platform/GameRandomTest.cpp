// The game's generator against the C library's rand(): the same values from
// the same seed (recordings made with rand() replay unchanged), and a state
// copied out and put back draws the same values again.
#include "platform/GameRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(GameRandom, GivesTheCLibrarysSequenceForEverySeed)
{
    // The seeds include 0 and both ends of the signed and unsigned 32-bit ranges, with 5000 draws
    // compared for each.
    for (const unsigned seed : {0u, 1u, 5u, 99u, 1234u, 2147483647u, 4294967295u}) {
        std::srand(seed);
        RandomState state = SeededRandomState(seed);
        // Counting mismatches rather than asserting each draw gives at most one failure line per
        // seed.
        int differs = 0;
        for (int i = 0; i < 5000; ++i)
            differs += NextRandom(state) != std::rand();
        EXPECT_EQ(differs, 0) << "seed " << seed;
    }
    EXPECT_EQ(UnseededRandomState(), SeededRandomState(1)) << "rand() unseeded is srand(1)";
}

TEST(GameRandom, AStatePutBackDrawsTheSameValuesAgain)
{
    RandomSequence sequence;
    sequence.State = SeededRandomState(7);
    // One draw before saving means the saved state is partway through the sequence, not just the
    // freshly seeded one.
    sequence.Draw();
    const RandomState saved = sequence.State;
    std::vector<std::int32_t> first;
    // Each run points Keep at its own vector, and the two runs' vectors must then match.
    sequence.Keep = &first;
    for (int i = 0; i < 100; ++i)
        sequence.Draw();
    sequence.State = saved;
    std::vector<std::int32_t> again;
    sequence.Keep = &again;
    for (int i = 0; i < 100; ++i)
        sequence.Draw();
    EXPECT_EQ(first, again);
    EXPECT_TRUE(ValidRandomState(saved));
}

TEST(GameRandom, ARecordingsValuesStandInForTheGenerator)
{
    RandomSequence sequence;
    // With Replayed set, Draw gives the recorded values in order and then 0. Given counts all
    // three draws, and State stays as it was.
    const RandomState before = sequence.State;
    const std::vector<std::int32_t> recorded{7, 11};
    sequence.Replayed = &recorded;
    EXPECT_EQ(sequence.Draw(), 7);
    EXPECT_EQ(sequence.Draw(), 11);
    EXPECT_EQ(sequence.Draw(), 0) << "past the recorded values";
    EXPECT_EQ(sequence.Given, 3u);
    EXPECT_EQ(sequence.State, before) << "the generator stood still";
}

TEST(GameRandom, StatesFromOutsideAreChecked)
{
    RandomState state = UnseededRandomState();
    EXPECT_TRUE(ValidRandomState(state));
    // Each Front and Rear pair here must fail the check, including 255 and 252, which a uint8_t
    // still holds.
    for (auto [front, rear] : {std::pair{31, 28}, {3, 31}, {5, 0}, {255, 252}}) {
        state.Front = static_cast<std::uint8_t>(front);
        state.Rear = static_cast<std::uint8_t>(rear);
        EXPECT_FALSE(ValidRandomState(state)) << front << ", " << rear;
    }
    state.Front = 1;
    state.Rear = 29;
    EXPECT_TRUE(ValidRandomState(state)) << "the taps wrap round";
}
