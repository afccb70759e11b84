// The world renderer the match uses: the picture of DrawWorld (same culling
// window, faces, normals, materials, head-light and shadow halving) from
// geometry kept between frames in buffer objects, one per x column plane
// ("strip"). Faces that cannot be seen are not kept or not sent: faces
// between two drawn blocks, faces turned away from the eye, columns outside
// the view, and, for an eye above the world inside the culling window, faces
// towards sealed ground. A strip is rebuilt when the world's record of
// changes (world/WorldChanges.h) reaches it. Reads the grids and the camera.
//
// It relies on what the world keeps true: every solid block on the grid's
// border or next to an empty cell is flagged exposed.
#pragma once

// Draws what DrawWorld would draw, after rebuilding the strips the world
// changed since the last call (all of them the first time).
void DrawWorldFast();

// Drops every strip's geometry; the next draw rebuilds all of it. For code
// that writes the grids without the world's operations (tests).
void ForgetWorldGeometry();

// How many strips the last DrawWorldFast rebuilt, and how many quads it sent
// (for tests and the frame benchmark).
int LastRebuiltStrips();
int LastDrawnQuads();
