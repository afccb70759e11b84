// The world renderer the match uses: the picture of DrawWorld (same culling
// window, faces, normals, materials, head-light and shadow halving) from
// geometry kept between frames. Only faces that are not shared with another
// drawn block are kept, since such a face can never be seen; the geometry of
// each x column plane ("strip") sits in vertex arrays and is rebuilt only when
// the cells or flags of that strip or its neighbours change. Reads the grids
// and the camera; writes nothing else.
#pragma once

// Draws every block DrawWorld would draw. Compares the grids with the copy
// the geometry was built from and rebuilds the strips that changed first.
void DrawWorldFast();

// Drops every strip's geometry; the next draw rebuilds all of it.
void ForgetWorldGeometry();

// How many strips the last DrawWorldFast rebuilt, and how many quads it drew
// (for tests and the frame benchmark).
int LastRebuiltStrips();
int LastDrawnQuads();
