// The maps derived from BlockGrid: which cells have an open face
// (ExposureGrid) and which lie in shadow (ShadowGrid). Owned here; the
// renderer reads them.
//
// Two ways to bring them up to date:
// - UpdateExposure then UpdateShadows: whole-grid passes, always in this
//   order; the match start runs them, and they define the results.
// - UpdateDerivedMaps(region) after an edit that changed BlockGrid only inside
//   region (the region CarveCrater returns): the same results, recomputing
//   only what the change can reach.
#pragma once

#include "world/WorldRegion.h"

// ExposureGrid[x][layer][z] = 1 when one of the six face-neighbours is empty,
// for the interior cells (x 1..98, layer 1..12, z 1..98); the border cells
// are never written and keep the 1 of start-up.
void UpdateExposure();

// ShadowGrid[x][layer][z] = 1 when a solid cell lies on the diagonal toward
// the light, (x-t, layer-t, z-t) for t = 1, 2, ... inside the grid; for every
// cell.
void UpdateShadows();

// Brings both maps up to date after BlockGrid changed only inside `changed`
// (cells outside the grid are ignored), given that both were up to date with
// BlockGrid before that change. Recomputes the exposure of the region and its
// face-neighbours, and the shadows down the light diagonals that pass through
// the region, stopping below the region at the first layer in which no flag
// changed. The result equals UpdateExposure + UpdateShadows.
// Several edits may be covered by one call with a region holding them all.
void UpdateDerivedMaps(const WorldRegion& changed);
