/*
 * Keeps a registry of live snapshots, so each noted change widens every snapshot's Since box. Only
 * that box is copied between the grids and a snapshot's flat arrays. Construction registers a
 * snapshot and destruction removes it. Save sizes the arrays and copies the whole world on first
 * use; later saves and restores copy just the box and then clear it.
 */
#include "world/WorldSnapshot.h"

#include "world/WorldChanges.h"

#include <algorithm>
#include <cstring>

namespace {

// Every snapshot alive, told of each change; a match has one or two.
std::vector<WorldSnapshot*>& Snapshots()
{
    static std::vector<WorldSnapshot*> all;
    return all;
}

std::size_t CellIndex(int x, int layer, int z)
{
    // Row-major index matching GridCells: for x=1, layer=2, z=3 it is (1*14+2)*100+3 = 1603.
    return (static_cast<std::size_t>(x) * WorldLayers + static_cast<std::size_t>(layer)) * WorldDepth +
           static_cast<std::size_t>(z);
}

// Copies the box's cells of one grid, row by row along z (contiguous in
// both). `toGrid` says which way.
template <class Cell>
void CopyBox(WorldGrid<Cell> grid, std::vector<Cell>& copy, const WorldRegion& box, bool toGrid)
{
    Cell* cells = GridCells(grid);
    // Each (x, layer) row spans MinZ..MaxZ contiguously in both the grid and the copy, because z
    // is the innermost index, and the copy uses the grid's own indices.
    const std::size_t row = static_cast<std::size_t>(box.MaxZ - box.MinZ + 1) * sizeof(Cell);
    for (int x = box.MinX; x <= box.MaxX; ++x)
        for (int layer = box.MinLayer; layer <= box.MaxLayer; ++layer) {
            const std::size_t at = CellIndex(x, layer, box.MinZ);
            if (toGrid)
                std::memcpy(cells + at, copy.data() + at, row);
            else
                std::memcpy(copy.data() + at, cells + at, row);
        }
}

WorldRegion InsideGrid(WorldRegion box)
{
    box.MinX = std::max(box.MinX, 0);
    box.MaxX = std::min(box.MaxX, WorldWidth - 1);
    box.MinLayer = std::max(box.MinLayer, 0);
    box.MaxLayer = std::min(box.MaxLayer, WorldLayers - 1);
    box.MinZ = std::max(box.MinZ, 0);
    box.MaxZ = std::min(box.MaxZ, WorldDepth - 1);
    return box;
}

}  // namespace

void NoteSnapshotChange(const WorldRegion& changed)
{
    for (WorldSnapshot* snapshot : Snapshots())
        snapshot->Note(changed);
}

WorldSnapshot::WorldSnapshot()
{
    Snapshots().push_back(this);
}

WorldSnapshot::~WorldSnapshot()
{
    std::vector<WorldSnapshot*>& all = Snapshots();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void WorldSnapshot::Save()
{
    if (!Taken()) {
        Blocks.resize(WorldCells);
        Exposure.resize(WorldCells);
        Shadow.resize(WorldCells);
        Tints.resize(WorldCells);
        Since = WholeWorld();
    }
    // The box is clipped because noted regions may reach outside the grid. Clearing Since before
    // copying is sound because CopyBox notes nothing.
    const WorldRegion box = InsideGrid(Since);
    Since = WorldRegion{};
    if (box.IsEmpty())
        return;
    CopyBox(BlockGrid, Blocks, box, false);
    CopyBox(ExposureGrid, Exposure, box, false);
    CopyBox(ShadowGrid, Shadow, box, false);
    CopyBox(TintGrid, Tints, box, false);
}

void WorldSnapshot::Restore()
{
    const WorldRegion box = InsideGrid(Since);
    if (!Taken() || box.IsEmpty())
        return;
    CopyBox(BlockGrid, Blocks, box, true);
    CopyBox(ExposureGrid, Exposure, box, true);
    CopyBox(ShadowGrid, Shadow, box, true);
    CopyBox(TintGrid, Tints, box, true);
    NoteWorldChange(box);  // the renderer redraws it; other snapshots learn of it
    // Cleared after NoteWorldChange, which would otherwise put the restored box back into this
    // snapshot's own Since.
    Since = WorldRegion{};
}
