/*
 * Shapes test worlds by writing BlockGrid directly, 1 for solid and 0 for empty, and resets shared
 * game state around each combat test: SetUp allocates and resets the grids first, then clears
 * bullets, input, sound requests and camera.
 */
#include "CombatFixture.h"

#include <algorithm>

void EmptyWorld()
{
    std::fill_n(&BlockGrid[0][0][0], WorldCells, 0);
}

void SetColumn(int x, int z, int top)
{
    for (int layer = 0; layer < WorldLayers; ++layer)
        BlockGrid[x][layer][z] = layer >= top ? 1 : 0;
}

void FlatWorld(int top)
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            SetColumn(x, z, top);
}

std::vector<int> BlockSnapshot()
{
    return std::vector<int>(&BlockGrid[0][0][0], &BlockGrid[0][0][0] + WorldCells);
}

void CombatTest::SetUp()
{
    AllocateWorldGrids();
    ResetWorldGrids();
    ClearBullets();
    GameInput->ReleaseAll();
    // The pointer starts at the window centre, where a player's shot gets no direction.
    GameInput->SetMousePosition(400, 300);
    Explosion1Sound.ResetRequests();
    Explosion2Sound.ResetRequests();
    ShootSound.ResetRequests();
    SceneCamera = Camera{};
}

void CombatTest::TearDown()
{
    ClearBullets();
    GameInput->ReleaseAll();
}
