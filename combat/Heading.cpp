/*
 * Computes headings with atan and a 180 / 3.14 factor, converts them to radians and measures
 * ground-plane distances, all in float.
 */
#include "combat/Heading.h"

#include <cmath>

namespace {
constexpr float Pi = 3.14f;
constexpr double DegreesPerRadian = 57.324840764331206;  // 180 / 3.14
}

float HeadingDegrees(float dx, float dz)
{
    const float ratio = dx / dz;
    const float arctangent = std::atan(ratio);
    float heading = static_cast<float>(arctangent * DegreesPerRadian);
    // atan alone cannot tell (dx, dz) from (-dx, -dz), so the half with dz >= 0 is shifted by -180
    // to separate them.
    if (dz >= 0.0f)
        heading -= 180.0f;
    return heading;
}

float HeadingRadians(float headingDegrees)
{
    return headingDegrees * Pi / 180.0f;
}

float PlanarDistance(float x1, float z1, float x2, float z2)
{
    const float dx = x1 - x2;
    const float dz = z1 - z2;
    const float sum = dx * dx + dz * dz;
    return std::sqrt(sum);
}
