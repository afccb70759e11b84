// A map's match as the map selection plays it: the recipe applied to the
// world (world/MapRecipes.h), then the match from the recipe's start point,
// recorded under the recipe's name. Owned by the front end.
#pragma once

#include "world/MapRecipes.h"

// ApplyRecipe, then one match from the recipe's start point, recorded under
// the recipe's name; returns when the match is over or the window has been
// closed.
void PlayRecipe(const MapRecipe& recipe);

void PlayCanyon();
void PlayIce();
void PlayIsland();

class NetHost;

// ApplyRecipe, then one match with the host's guests (RunHostedMatch),
// recorded under the recipe's name.
void PlayHostedRecipe(const MapRecipe& recipe, NetHost& host);
