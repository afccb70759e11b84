#include "CombatFixture.h"

#include "world/TerrainEdits.h"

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

bool CratersCarve()
{
    const std::vector<int> before = BlockSnapshot();
    std::fill_n(&BlockGrid[0][0][0], WorldCells, 1);
    CarveCrater(50, 5, 50, 3.0f);
    const bool carved = BlockGrid[50][5][50] == 0;
    std::copy(before.begin(), before.end(), &BlockGrid[0][0][0]);
    return carved;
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
