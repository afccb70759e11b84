// Canyon: rust rock (slot 1), grass (slot 2), grey stone (slot 3).
#include "levels/CourseLines.h"
#include "levels/LevelBuilders.h"
#include "levels/TerrainNoise.h"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

constexpr int Rock = 1;
constexpr int Grass = 2;
constexpr int Stone = 3;

constexpr std::uint32_t Seed = 1701;
constexpr int FloorLayer = 7;     // canyon floor: a blast there still leaves layers below
constexpr int StoneLayer = 7;     // grey stone from here down
constexpr int TerraceStep = 2;    // climbable, and high enough to stop a bullet fired from below
constexpr float RampSlope = 1.5f; // layers per cell on a ramp: always climbable
constexpr float RampSpacing = 34.0f;

std::vector<std::vector<Point>> CanyonCourses()
{
    std::vector<std::vector<Point>> courses;
    // West canyon, the length of the map from north to south.
    courses.push_back(SampleCourse(
        [](float t) {
            const float z = -6.0f + 112.0f * t;
            return Point{31.0f + 7.0f * std::sin(z / 11.0f + 0.5f) + 3.0f * std::sin(z / 5.1f), z};
        },
        220));
    // South canyon, from the west canyon out through the east edge.
    courses.push_back(SampleCourse(
        [](float t) {
            const float x = 30.0f + 76.0f * t;
            return Point{x, 70.0f + 6.0f * std::sin(x / 9.0f + 1.0f) + 2.0f * std::sin(x / 4.0f)};
        },
        160));
    // North-east branch, from the north edge down into the south canyon.
    courses.push_back(SampleCourse(
        [](float t) {
            const float z = -6.0f + 78.0f * t;
            return Point{72.0f + 6.0f * std::sin(z / 8.0f) + 2.0f * std::sin(z / 3.7f), z};
        },
        160));
    return courses;
}

int PlateauLayer(int x, int z)
{
    const float fx = static_cast<float>(x);
    const float fz = static_cast<float>(z);
    const float rolling = FractalNoise(fx, fz, 24.0f, 3, Seed);
    int layer = 2 + static_cast<int>(std::lround((rolling - 0.5f) * 3.0f));
    // Rock outcrops: buttes two or three layers above the grass, cover on the
    // open plateau.
    const float butte = FractalNoise(fx, fz, 9.0f, 2, Seed + 11);
    if (butte > 0.74f)
        layer -= 3;
    else if (butte > 0.68f)
        layer -= 2;
    return std::clamp(layer, 0, 4);
}

// The canyon's depth as a (fractional) layer at distance `distance` from the
// course: flat floor, then terraces of TerraceStep layers, or a steady ramp
// where `ramp` is 1.
float CanyonLayer(float distance, float floorHalfWidth, float terraceWidth, float ramp, float plateau)
{
    float terraced = static_cast<float>(FloorLayer);
    if (distance >= floorHalfWidth) {
        const int step = static_cast<int>((distance - floorHalfWidth) / terraceWidth) + 1;
        terraced = static_cast<float>(FloorLayer - TerraceStep * step);
    }
    const float smooth = static_cast<float>(FloorLayer) - RampSlope * std::max(0.0f, distance - floorHalfWidth);
    const float layer = terraced + (smooth - terraced) * ramp;
    return std::max(layer, plateau);
}

}  // namespace

Level BuildCanyon()
{
    const std::vector<std::vector<Point>> courses = CanyonCourses();
    std::vector<int> ground(Width * Depth, 0);
    for (int x = 0; x < Width; ++x)
        for (int z = 0; z < Depth; ++z) {
            const float fx = static_cast<float>(x);
            const float fz = static_cast<float>(z);
            const float plateau = static_cast<float>(PlateauLayer(x, z));
            const Nearest nearest = NearestOnLines(courses, fx, fz);
            const float lineSeed = static_cast<float>(nearest.Line * 1000);
            const float floorHalfWidth = 2.5f + 2.0f * ValueNoise(nearest.Along + lineSeed, 0.0f, 9.0f, Seed + 3);
            const float terraceWidth = 2.5f + 2.0f * ValueNoise(nearest.Along + lineSeed, 5.0f, 7.0f, Seed + 4);
            // Ramps every RampSpacing along each course, offset per course.
            const float phase = std::fmod(nearest.Along + 11.0f * static_cast<float>(nearest.Line) + RampSpacing * 0.5f,
                                          RampSpacing);
            const float fromRamp = std::fabs(phase - RampSpacing * 0.5f);
            const float ramp = SmoothStep(7.0f, 4.0f, fromRamp);
            float layer = CanyonLayer(nearest.Distance, floorHalfWidth, terraceWidth, ramp, plateau);
            // Boulders on the floor: two layers, cover that can be climbed.
            if (layer >= static_cast<float>(FloorLayer) - 0.5f && FractalNoise(fx, fz, 3.0f, 1, Seed + 7) > 0.78f)
                layer -= 2.0f;
            ground[x * Depth + z] = std::clamp(static_cast<int>(std::lround(layer)), 0, FloorLayer);
        }

    Level level;
    for (int x = 0; x < Width; ++x)
        for (int z = 0; z < Depth; ++z) {
            const int top = ground[x * Depth + z];
            // Grass grows on ground that is level with all its neighbours but
            // one layer; bare rock shows on edges and steps.
            bool levelGround = true;
            const int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : around) {
                const int nx = std::clamp(x + step[0], 0, Width - 1);
                const int nz = std::clamp(z + step[1], 0, Depth - 1);
                if (std::abs(ground[nx * Depth + nz] - top) > 1)
                    levelGround = false;
            }
            const float fx = static_cast<float>(x);
            const float fz = static_cast<float>(z);
            const float growth = FractalNoise(fx, fz, 7.0f, 2, Seed + 21);
            int topType = Rock;
            if (top >= StoneLayer)
                topType = growth > 0.7f ? Grass : Stone;
            else if (levelGround && growth > 0.5f - 0.03f * static_cast<float>(6 - top))
                topType = Grass;
            level.FillColumn(x, z, top, [&](int layer) {
                if (layer == top)
                    return topType;
                return layer >= StoneLayer ? Stone : Rock;
            });
        }
    return level;
}

}  // namespace levels
