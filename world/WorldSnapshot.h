// A copy of the world's four grids that can be put back: the world part of
// a saved match (network play saves the match it has confirmed and re-runs
// the frames after it). Owned by whoever saves; cheap enough for every frame.
//
// A snapshot follows the change record (world/WorldChanges.h): it copies,
// both ways, only the box of cells noted as changed since it was last taken
// or put back, and its first Save copies everything. So every write to the
// grids between a Save and a Restore must be noted, as every world
// operation does (a test that writes cells by hand takes a new snapshot).
#pragma once

#include "world/WorldGrids.h"
#include "world/WorldRegion.h"

#include <cstdint>
#include <vector>

class WorldSnapshot {
public:
    WorldSnapshot();
    ~WorldSnapshot();
    WorldSnapshot(const WorldSnapshot&) = delete;
    WorldSnapshot& operator=(const WorldSnapshot&) = delete;

    // The grids as they are now. The grids must be allocated.
    void Save();
    // The grids as they were at the last Save (nothing before the first);
    // what it changed is noted for the renderer.
    void Restore();

    bool Taken() const { return !Blocks.empty(); }
    // The box written since the last Save or Restore (NoteWorldChange).
    void Note(const WorldRegion& changed) { Since.Include(changed); }

private:
    std::vector<std::int32_t> Blocks;
    std::vector<std::uint8_t> Exposure;
    std::vector<std::uint8_t> Shadow;
    std::vector<Tint> Tints;
    WorldRegion Since;
};
