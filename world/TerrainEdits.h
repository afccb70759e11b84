// The edits that change the world after a level has been loaded. None of them
// recomputes the derived maps: after a crater the caller runs UpdateExposure
// and UpdateShadows; after tints and flooding the match start does.
#pragma once

// Empties every cell closer than radius to the centre cell (which may lie
// outside the grid).
void CarveCrater(int x, int layer, int z, float radius);

// Colours every cell of this block type with its base colour plus a small
// random variation drawn from rand().
void TintMaterial(int type, float r, float g, float b);

// Sets every cell from layer startLayer (truncated toward zero) down to the
// bottom to 3, empty cells included; a start of 14 or more changes nothing.
// A start below 0 floods every layer (it never writes outside the grid).
void FloodFrom(float startLayer);
