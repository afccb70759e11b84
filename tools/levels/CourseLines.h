// Winding lines across the map (canyon courses, ice ridges) as polylines, and
// the distance from a column to the nearest of them.
#pragma once

#include <functional>
#include <vector>

namespace levels {

struct Point {
    float X = 0.0f;
    float Z = 0.0f;
};

// A polyline sampled from a curve: the points of course(t) for t from 0 to 1
// in `samples` equal steps.
std::vector<Point> SampleCourse(const std::function<Point(float)>& course, int samples);

struct Nearest {
    float Distance = 1e9f;
    float Along = 0.0f;   // distance along the polyline to the nearest point
    int Line = -1;        // index of the nearest polyline
};

Nearest NearestOnLines(const std::vector<std::vector<Point>>& lines, float x, float z);

}  // namespace levels
