// Ice: near-white ice (slot 1) over deep blue water (slot 3); no slot 2.
#include "levels/CourseLines.h"
#include "levels/LevelBuilders.h"
#include "levels/TerrainNoise.h"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

constexpr int Ice = 1;
constexpr int Water = 3;

constexpr std::uint32_t Seed = 4409;
constexpr int SheetLayer = 5;   // the surface of the ice sheet
constexpr int WaterLayer = 7;   // open water: two layers down, so it can be climbed out of

std::vector<std::vector<Point>> RidgeCourses()
{
    std::vector<std::vector<Point>> ridges;
    ridges.push_back(SampleCourse(
        [](float t) {
            const float x = -4.0f + 108.0f * t;
            return Point{x, 28.0f + 9.0f * std::sin(x / 13.0f) + 3.0f * std::sin(x / 5.3f)};
        },
        200));
    ridges.push_back(SampleCourse(
        [](float t) {
            const float z = 35.0f + 70.0f * t;
            return Point{68.0f + 8.0f * std::sin(z / 10.0f + 2.0f) + 2.5f * std::sin(z / 4.1f), z};
        },
        150));
    ridges.push_back(SampleCourse(
        [](float t) {
            const float x = -4.0f + 60.0f * t;
            return Point{x, 74.0f + 0.35f * x + 5.0f * std::sin(x / 7.0f)};
        },
        120));
    ridges.push_back(SampleCourse(
        [](float t) {
            const float z = -4.0f + 40.0f * t;
            return Point{40.0f - 0.3f * z + 4.0f * std::sin(z / 6.0f), z};
        },
        80));
    return ridges;
}

}  // namespace

Level BuildIce()
{
    const std::vector<std::vector<Point>> ridges = RidgeCourses();
    Level level;
    for (int x = 0; x < Width; ++x)
        for (int z = 0; z < Depth; ++z) {
            const float fx = static_cast<float>(x);
            const float fz = static_cast<float>(z);
            int top = SheetLayer;
            // Drifts of snow-crusted ice, one or two layers proud of the sheet.
            const float drift = FractalNoise(fx, fz, 11.0f, 3, Seed);
            if (drift > 0.7f)
                top = SheetLayer - 2;
            else if (drift > 0.61f)
                top = SheetLayer - 1;
            // Pressure ridges: broken ice heaped three or four layers high,
            // with rubble along their flanks and gaps to walk through.
            const Nearest ridge = NearestOnLines(ridges, fx, fz);
            const float along = ridge.Along + 300.0f * static_cast<float>(ridge.Line);
            const float halfWidth = 0.8f + 1.2f * ValueNoise(along, 0.0f, 6.0f, Seed + 1);
            const bool gap = ValueNoise(along, 3.0f, 9.0f, Seed + 2) < 0.3f;
            if (!gap && ridge.Distance < halfWidth) {
                const float jag = LatticeValue(x, z, Seed + 3);
                top = SheetLayer - 3 - (jag > 0.6f ? 1 : 0);
            } else if (ridge.Distance < halfWidth + 1.5f && LatticeValue(x, z, Seed + 4) > 0.45f) {
                top = std::min(top, SheetLayer - 1);
            }
            // Open water: leads and pools where the sheet has broken up, and
            // thin cracks running across it.
            const float lead = FractalNoise(fx, fz, 17.0f, 3, Seed + 5);
            const float crack = std::fabs(FractalNoise(fx, fz, 22.0f, 2, Seed + 6) - 0.5f);
            // Every combatant starts on sound ice, not in the water.
            bool nearStart = false;
            for (const Column& start : StartColumns) {
                const int dx = x - start.X;
                const int dz = z - start.Z;
                nearStart = nearStart || dx * dx + dz * dz <= 9;
            }
            if (!nearStart && (lead > 0.69f || (crack < 0.014f && top >= SheetLayer)))
                top = WaterLayer;
            // Floes drifting in the open water.
            if (top == WaterLayer && lead > 0.69f && FractalNoise(fx, fz, 4.0f, 1, Seed + 7) > 0.72f)
                top = SheetLayer + 1;
            level.FillColumn(x, z, top, [](int layer) { return layer >= WaterLayer ? Water : Ice; });
        }
    return level;
}

}  // namespace levels
