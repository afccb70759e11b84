// The one list of six lit, textured quads from which blocks, bullets and
// figures are drawn: a box of width w (x), height h (y) and depth d (z) with
// its minimum corner at the local origin, every face wound counter-clockwise
// as seen from outside, so back-face culling removes the hidden ones.
#pragma once

// Emits one glBegin(GL_QUADS)..glEnd() with the six faces in their order
// (+z, -z, +y, -y, +x, -x), each with its normal and texture coordinates.
void DrawBox(float w, float h, float d);
