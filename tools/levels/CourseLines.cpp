/*
 * Turns curves into polylines and finds, for a map position, the nearest point on any of several
 * polylines. NearestOnLines projects the position onto every segment and keeps the closest one,
 * with its arc length from the polyline's first point and the polyline's index.
 */
#include "levels/CourseLines.h"

#include <cmath>

namespace levels {

std::vector<Point> SampleCourse(const std::function<Point(float)>& course, int samples)
{
    std::vector<Point> points;
    // The loop includes i == samples, so both ends are sampled: samples 4 gives 5 points at t 0,
    // 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= samples; ++i)
        points.push_back(course(static_cast<float>(i) / static_cast<float>(samples)));
    return points;
}

Nearest NearestOnLines(const std::vector<std::vector<Point>>& lines, float x, float z)
{
    Nearest best;
    for (size_t line = 0; line < lines.size(); ++line) {
        float along = 0.0f;
        const std::vector<Point>& points = lines[line];
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Point a = points[i];
            const Point b = points[i + 1];
            const float dx = b.X - a.X;
            const float dz = b.Z - a.Z;
            const float length = std::sqrt(dx * dx + dz * dz);
            float t = 0.0f;
            if (length > 0.0f)
                t = ((x - a.X) * dx + (z - a.Z) * dz) / (length * length);
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float px = a.X + t * dx - x;
            const float pz = a.Z + t * dz - z;
            const float distance = std::sqrt(px * px + pz * pz);
            // On a tie the earlier line and segment win; with no segments at all, best keeps
            // Distance 1e9 and Line -1.
            if (distance < best.Distance) {
                best.Distance = distance;
                best.Along = along + t * length;
                best.Line = static_cast<int>(line);
            }
            // along restarts at 0 for each polyline.
            along += length;
        }
    }
    return best;
}

}  // namespace levels
