// A small world for the combat tests: grids of a chosen shape, an empty
// bullet list, released input, cleared sound requests and a fresh camera.
#pragma once

#include "combat/Bullet.h"
#include "platform/Camera.h"
#include "platform/SharedObjects.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Every cell empty.
void EmptyWorld();

// Column (x, z) solid from layer top down to the bottom, empty above. A top
// of WorldLayers leaves the column empty.
void SetColumn(int x, int z, int top);

// Every column solid from layer top down.
void FlatWorld(int top);

// A copy of BlockGrid, for before/after comparisons.
std::vector<int> BlockSnapshot();

class CombatTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

inline bool Finite(float value)
{
    return std::isfinite(value);
}
