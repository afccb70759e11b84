// The four per-cell grids of the world, indexed [x][layer][z]. Allocated once
// by AllocateWorldGrids and never freed; the voxel world and its callers index
// them directly, without bounds checks: every caller keeps x in 0..99,
// layer in 0..13 and z in 0..99.
#pragma once

#include <cstdint>

constexpr int WorldWidth = 100;  // x
constexpr int WorldLayers = 14;  // layer 0 on top, layer j at height -j
constexpr int WorldDepth = 100;  // z
constexpr int WorldCells = WorldWidth * WorldLayers * WorldDepth;

struct Tint {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// A grid is one contiguous block of cells, reached through a pointer to its
// [layer][z] planes, so Grid[x][layer][z] reads as a nested array would.
template <class Cell>
using WorldGrid = Cell (*)[WorldLayers][WorldDepth];

// The cells of a grid as one flat run of WorldCells, in [x][layer][z] order,
// for passes that walk the whole grid by a single index.
template <class Cell>
Cell* GridCells(WorldGrid<Cell> grid)
{
    return reinterpret_cast<Cell*>(grid);
}

extern WorldGrid<std::int32_t> BlockGrid;    // 0 empty, 1..3 material slots
extern WorldGrid<std::uint8_t> ExposureGrid; // 1: the cell has an empty face-neighbour
extern WorldGrid<std::uint8_t> ShadowGrid;   // 1: the cell lies in shadow
extern WorldGrid<Tint> TintGrid;             // the block's diffuse colour

// Allocates the grids (first call only) and gives them their start-up values:
// every block 1, every cell exposed, none shadowed, every tint white.
void AllocateWorldGrids();

// Puts the grids back to their start-up values (tests).
void ResetWorldGrids();
