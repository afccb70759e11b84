// Small worlds and views for the match's drawing tests.
#pragma once

#include "platform/Camera.h"
#include "support/TestSupport.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Allocates the grids and empties them: no block, nothing exposed or
// shadowed, every tint white.
void ClearWorld();

// A solid block at (x, layer, z), exposed, with its tint and shadow flag.
void PlaceBlock(int x, int layer, int z, Tint tint, bool shadowed = false);

// Looks straight down on the whole 100 x 100 world from high above its
// middle; the focus (which only steers the culling window) is left alone.
void LookDownOnWorld();

// The colour of the top face of the layer-0 block at column (x, z).
sf::Color TopFaceColour(int x, int z);

bool IsBlack(sf::Color colour);

// MainWindow's title as the X server has it.
std::string WindowTitle();

// UpdateExposure then UpdateShadows on the current BlockGrid.
void DeriveTestMaps();

// A made-up world of terraced hills in three materials, tinted, with its
// derived maps; border cells exposed as at start-up.
void BuildHillyTestWorld();

// Applies a map recipe from the repository's data directory and derives the
// maps; false when the level file could not be loaded.
bool LoadTestMap(const struct MapRecipe& recipe);

// Resizes MainWindow and waits (up to two seconds) until the X server has
// reported that size back, so that no late Resized event of an earlier
// size is still queued; then sets the viewport to it.
void ResizeTestWindow(unsigned int width, unsigned int height);

// Tests that play matches on Canyon: the test window open, Canyon loaded, no
// bullets, and what they play recorded into a state folder of their own,
// State. Afterwards the match's seams, its clock, the hands and the state
// folder are back as every other test expects them.
class CanyonMatchTest : public ::testing::Test {
protected:
    explicit CanyonMatchTest(const std::string& stateName) : State(MakeTempDir(stateName)) {}
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path State;

private:
    const ScopedEnv StateVariable{"XDG_STATE_HOME", State.c_str()};
};
