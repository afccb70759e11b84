// The aiming geometry of the combatants, in single precision with pi taken as
// 3.14: the heading of an offset, its conversion to radians, and the distance
// in the ground plane.
#pragma once

// Degrees; the direction (sin, cos) of this heading points straight away from
// the point at offset (dx, dz), and the heading + 180 points towards it (up to
// the small angle by which 3.14 misses pi). dz = 0 gives -90 or +90 (minus
// 180). (0, 0) has no heading (the result is NaN): callers never pass it.
float HeadingDegrees(float dx, float dz);

// heading * 3.14 / 180.
float HeadingRadians(float headingDegrees);

// sqrt((x1 - x2)^2 + (z1 - z2)^2), every step a float.
float PlanarDistance(float x1, float z1, float x2, float z2);
