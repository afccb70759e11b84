// Literal, cell-by-cell versions of the world's rules, written for clarity
// rather than speed, against which the game's passes are checked; and small
// fixture worlds.
#pragma once

#include "world/WorldGrids.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// A copy of one whole grid, in [x][layer][z] order.
template <class Cell>
std::vector<Cell> Snapshot(WorldGrid<Cell> grid)
{
    const Cell* first = &grid[0][0][0];
    return std::vector<Cell>(first, first + WorldCells);
}

inline int CellIndex(int x, int layer, int z) { return (x * WorldLayers + layer) * WorldDepth + z; }

// ExposureGrid as the whole-grid pass defines it, given the old border values.
inline std::vector<std::uint8_t> OracleExposure(const std::vector<std::uint8_t>& before)
{
    std::vector<std::uint8_t> result = before;
    for (int x = 1; x <= 98; ++x)
        for (int j = 1; j <= 12; ++j)
            for (int z = 1; z <= 98; ++z) {
                const bool open = BlockGrid[x + 1][j][z] == 0 || BlockGrid[x - 1][j][z] == 0 ||
                                  BlockGrid[x][j + 1][z] == 0 || BlockGrid[x][j - 1][z] == 0 ||
                                  BlockGrid[x][j][z + 1] == 0 || BlockGrid[x][j][z - 1] == 0;
                result[CellIndex(x, j, z)] = open ? 1 : 0;
            }
    return result;
}

// ShadowGrid as the walk toward the light defines it.
inline std::vector<std::uint8_t> OracleShadows()
{
    std::vector<std::uint8_t> result(WorldCells, 0);
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z)
                for (int t = 1; x - t >= 0 && j - t >= 0 && z - t >= 0; ++t)
                    if (BlockGrid[x - t][j - t][z - t] != 0) {
                        result[CellIndex(x, j, z)] = 1;
                        break;
                    }
    return result;
}

// CarveCrater as the test of every cell of the grid defines it.
inline void OracleCarve(int cx, int cj, int cz, float radius)
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z) {
                const float dx = static_cast<float>(static_cast<std::int64_t>(cx) - x);
                const float dj = static_cast<float>(static_cast<std::int64_t>(cj) - j);
                const float dz = static_cast<float>(static_cast<std::int64_t>(cz) - z);
                const float sum = dx * dx + dj * dj + dz * dz;
                const float d = static_cast<float>(std::sqrt(static_cast<double>(sum)));
                if (radius > d)
                    BlockGrid[x][j][z] = 0;
            }
}

// Every cell empty.
inline void EmptyWorld()
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z)
                BlockGrid[x][j][z] = 0;
}

// A rough terrain: columns of random height with random material, holes and
// overhangs, drawn from a fixed seed.
inline void RandomTerrain(unsigned seed)
{
    std::mt19937 random(seed);
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z) {
            const int top = static_cast<int>(random() % WorldLayers);
            for (int j = 0; j < WorldLayers; ++j) {
                const bool hole = random() % 9 == 0;
                const bool floating = random() % 13 == 0;
                const bool solid = (j >= top && !hole) || floating;
                BlockGrid[x][j][z] = solid ? static_cast<std::int32_t>(1 + random() % 3) : 0;
            }
        }
}
