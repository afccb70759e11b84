// Writes "level.txt" in the working directory from a rough terrain of three
// materials, as SaveLevel writes it: a seed for the level fuzz target.
#include "world/LevelFile.h"
#include "world/WorldGrids.h"

#include <random>

int main()
{
    AllocateWorldGrids();
    std::mt19937 random(1);
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z) {
            const int top = static_cast<int>(2 + (x / 8 + z / 11 + random() % 2) % 9);
            for (int layer = 0; layer < WorldLayers; ++layer)
                BlockGrid[x][layer][z] = layer < top ? 0 : 1 + layer % 3;
        }
    SaveLevel();
    return 0;
}
