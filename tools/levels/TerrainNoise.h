// Deterministic noise for the level builders: the same seed gives the same
// terrain on every machine (integer hashing only, no library generator).
#pragma once

#include <cstdint>

namespace levels {

// A value in [0, 1) that depends only on the integer lattice point and seed.
float LatticeValue(int x, int z, std::uint32_t seed);

// Smoothly interpolated lattice noise in [0, 1), features about `scale` cells
// across.
float ValueNoise(float x, float z, float scale, std::uint32_t seed);

// Sum of `octaves` value noises, each half the scale and half the weight of
// the one before, normalised to [0, 1).
float FractalNoise(float x, float z, float scale, int octaves, std::uint32_t seed);

float Clamp(float value, float low, float high);
float SmoothStep(float edge0, float edge1, float value);

}  // namespace levels
