// The edits that change the world after a level has been loaded. None of them
// recomputes the derived maps. After a crater the caller brings them up to
// date, either with UpdateDerivedMaps(the region CarveCrater returned), which
// redoes only what the crater can have changed, or with UpdateExposure and
// UpdateShadows over the whole grid; after tints and flooding the match start
// runs the whole passes. Each edit adds what it changed to the record of
// world changes (WorldChanges.h).
#pragma once

#include "world/WorldRegion.h"

// Empties every cell of the grid closer than radius to the centre cell, which
// may lie anywhere, outside the grid too: a cell goes when radius > d, where d
// is the square root, in single precision, of the single-precision sum of the
// three squared differences. Only the cells of the ball's bounding box,
// clipped to the grid, are tested; the result is that of testing every cell.
// Returns the box of the cells it emptied (empty when none was solid), to be
// passed to UpdateDerivedMaps.
WorldRegion CarveCrater(int x, int layer, int z, float radius);

// Colours every cell of this block type with its base colour plus a small
// random variation: walking x, then z, then the layer, each matching cell
// draws three numbers from GameRand() (platform/GameRandom.h) for red, green and blue, and each channel
// becomes base + (number mod 100) * 0.0005.
void TintMaterial(int type, float r, float g, float b);

// Sets every cell from layer startLayer (truncated toward zero) down to the
// bottom to 3, empty cells included; a start of 14 or more changes nothing.
// A start below 0 floods every layer (it never writes outside the grid).
void FloodFrom(float startLayer);
