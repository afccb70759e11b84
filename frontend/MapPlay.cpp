/*
 * Applies a map's recipe to the world, then runs one match from its start point, solo or with a
 * host's guests.
 */
#include "frontend/MapPlay.h"

#include "match/MatchLoop.h"
#include "match/NetMatch.h"

void PlayRecipe(const MapRecipe& recipe)
{
    ApplyRecipe(recipe);
    RunMatch(recipe.StartX, recipe.StartZ, recipe.Name);
}

void PlayHostedRecipe(const MapRecipe& recipe, NetHost& host)
{
    ApplyRecipe(recipe);
    RunHostedMatch(host, recipe.StartX, recipe.StartZ, recipe.Name);
}

void PlayCanyon() { PlayRecipe(CanyonRecipe); }
void PlayIce() { PlayRecipe(IceRecipe); }
void PlayIsland() { PlayRecipe(IslandRecipe); }
