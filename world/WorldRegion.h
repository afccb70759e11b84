// A box of grid cells: the unit in which the world reports what an edit
// changed, so that the derived maps and the renderer redo only that part.
#pragma once

// Inclusive bounds on the three grid indices. A region is empty when any Min
// exceeds its Max; a default-constructed region is empty. Regions returned by
// the world always lie inside the grid.
struct WorldRegion {
    int MinX = 0;
    int MaxX = -1;
    int MinLayer = 0;
    int MaxLayer = -1;
    int MinZ = 0;
    int MaxZ = -1;

    bool IsEmpty() const { return MinX > MaxX || MinLayer > MaxLayer || MinZ > MaxZ; }

    bool Contains(int x, int layer, int z) const
    {
        return x >= MinX && x <= MaxX && layer >= MinLayer && layer <= MaxLayer && z >= MinZ &&
               z <= MaxZ;
    }

    // Grows the region to take in one cell. Inline: the edits call it per row.
    void Include(int x, int layer, int z)
    {
        if (IsEmpty()) {
            *this = WorldRegion{x, x, layer, layer, z, z};
            return;
        }
        MinX = x < MinX ? x : MinX;
        MaxX = x > MaxX ? x : MaxX;
        MinLayer = layer < MinLayer ? layer : MinLayer;
        MaxLayer = layer > MaxLayer ? layer : MaxLayer;
        MinZ = z < MinZ ? z : MinZ;
        MaxZ = z > MaxZ ? z : MaxZ;
    }

    // Grows the region to take in another (an empty one adds nothing).
    void Include(const WorldRegion& other);

    bool operator==(const WorldRegion&) const = default;
};

// Every cell of the grid.
WorldRegion WholeWorld();
