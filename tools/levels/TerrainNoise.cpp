/*
 * Builds repeatable terrain noise from integer hashing alone: LatticeValue hashes one lattice
 * point with the seed, ValueNoise blends the four lattice points around a position, and
 * FractalNoise sums several ValueNoise layers at halving scales. No state is kept, so each result
 * depends only on its arguments.
 */
#include "levels/TerrainNoise.h"

#include <cmath>

namespace levels {

namespace {

std::uint32_t Mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

}  // namespace

float LatticeValue(int x, int z, std::uint32_t seed)
{
    const std::uint32_t h = Mix(static_cast<std::uint32_t>(x) * 0x9e3779b9u ^
                                Mix(static_cast<std::uint32_t>(z) * 0x85ebca6bu ^ Mix(seed)));
    // The top 24 bits over 2^24 give a value in [0, 1); the largest, 16777215, maps just below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float ValueNoise(float x, float z, float scale, std::uint32_t seed)
{
    const float fx = x / scale;
    const float fz = z / scale;
    // floor rather than truncation keeps negative positions in the right cell: fx = -0.5 gives ix
    // = -1 and a fraction of 0.5.
    const int ix = static_cast<int>(std::floor(fx));
    const int iz = static_cast<int>(std::floor(fz));
    const float tx = SmoothStep(0.0f, 1.0f, fx - static_cast<float>(ix));
    const float tz = SmoothStep(0.0f, 1.0f, fz - static_cast<float>(iz));
    const float a = LatticeValue(ix, iz, seed);
    const float b = LatticeValue(ix + 1, iz, seed);
    const float c = LatticeValue(ix, iz + 1, seed);
    const float d = LatticeValue(ix + 1, iz + 1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * tz;
}

float FractalNoise(float x, float z, float scale, int octaves, std::uint32_t seed)
{
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed; weights run 1, 0.5, 0.25, so three octaves total 1.75 and
        // the division below brings the sum back into [0, 1).
        sum += weight * ValueNoise(x, z, scale, seed + static_cast<std::uint32_t>(i) * 7919u);
        total += weight;
        weight *= 0.5f;
        scale *= 0.5f;
    }
    return sum / total;
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

float SmoothStep(float edge0, float edge1, float value)
{
    const float t = Clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace levels
