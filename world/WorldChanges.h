// The record of which cells changed since the renderer last looked: every
// world operation that writes a grid adds the box of cells it may have changed
// (BlockGrid, ExposureGrid, ShadowGrid or TintGrid), and the renderer takes
// the record when it rebuilds what it keeps of the world. The world draws
// nothing; this is how it tells the drawing side what to redo.
#pragma once

#include "world/WorldRegion.h"

// Adds a box to the record (the record is the one box covering all of them),
// and to what every world snapshot must copy (world/WorldSnapshot.h).
void NoteWorldChange(const WorldRegion& changed);
void NoteSnapshotChange(const WorldRegion& changed);

// The box covering every change since the last call, and an empty record
// afterwards. Empty when nothing changed.
WorldRegion TakeWorldChanges();
