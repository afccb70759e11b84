// The game's block world drawn by the asset tools: a level loaded into the
// world grids with the game's own map recipe (flooding, tints) and derived
// maps, and the exposed blocks drawn lit by a head-light as a match draws
// them, from any eye point and into an offscreen picture of any size. Used
// for the menu pictures and for judging the maps.
#pragma once

#include "world/MapRecipes.h"
#include "levels/LevelModel.h"

#include <SFML/Graphics/Image.hpp>

#include <string>
#include <vector>

namespace scene {

struct Eye {
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    float LookX = 0.0f, LookY = 0.0f, LookZ = 0.0f;
};

// The match camera over a ground focus: 10 units towards +x and +z, 30 up.
Eye MatchEye(float focusX, float focusZ);

// The game's recipe of "canyon", "ice" or "island".
const MapRecipe& RecipeFor(const std::string& map);

// With BlockGrid loaded: the recipe's flooding and tints, as the map
// selection applies them, then the exposure and shadow maps, as the match
// start computes them.
void PrepareLoadedWorld(const MapRecipe& recipe);

// Fills the world grids from the level and prepares them with the recipe of
// "canyon", "ice" or "island".
void LoadMap(const levels::Level& level, const std::string& map);

// Draws the loaded world from the eye into an offscreen picture of the given
// size, with the game's scene state (60-degree perspective, one head-light).
// When cullAroundFocus is set, only the match's culling window around
// (focusX, focusZ) is drawn, as in a match.
// Where nothing was drawn the picture is transparent (alpha 0). When distance
// is given it receives, per pixel (row-major, top row first), the distance
// from the eye in world units, or a very large value where nothing was drawn.
sf::Image DrawScene(const Eye& eye, unsigned width, unsigned height, bool cullAroundFocus = false,
                    float focusX = 0.0f, float focusZ = 0.0f, std::vector<float>* distance = nullptr);

}  // namespace scene
