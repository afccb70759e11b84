/*
 * Merges regions into boxes and keeps the single pending box of world changes, which
 * TakeWorldChanges hands out and then clears.
 */
#include "world/WorldRegion.h"

#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

void WorldRegion::Include(const WorldRegion& other)
{
    if (other.IsEmpty())
        return;
    Include(other.MinX, other.MinLayer, other.MinZ);
    Include(other.MaxX, other.MaxLayer, other.MaxZ);
}

WorldRegion WholeWorld() { return WorldRegion{0, WorldWidth - 1, 0, WorldLayers - 1, 0, WorldDepth - 1}; }

namespace {

WorldRegion PendingChanges;

}  // namespace

void NoteWorldChange(const WorldRegion& changed)
{
    PendingChanges.Include(changed);
    // Each change also reaches every live snapshot, so their boxes grow alongside the renderer's.
    NoteSnapshotChange(changed);
}

WorldRegion TakeWorldChanges()
{
    const WorldRegion taken = PendingChanges;
    PendingChanges = WorldRegion{};
    return taken;
}
