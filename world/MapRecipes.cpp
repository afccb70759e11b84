#include "world/MapRecipes.h"

#include "world/LevelFile.h"
#include "world/TerrainEdits.h"

const MapRecipe CanyonRecipe{
    "canyon", "levels//canyon.txt", false, 10.0f,
    {{1, 0.61f, 0.35f, 0.24f}, {2, 0.0f, 0.4f, 0.0f}, {3, 0.4f, 0.4f, 0.4f}},
    50.0f, 50.0f};

// Ice names no colour for slot 2: its cells keep whatever tint they had.
const MapRecipe IceRecipe{
    "ice", "levels//ice.txt", false, 10.0f,
    {{3, 0.0f, 0.0f, 0.5f}, {1, 0.9f, 0.9f, 0.9f}},
    50.0f, 50.0f};

const MapRecipe IslandRecipe{
    "island", "levels//island.txt", true, 10.0f,
    {{1, 0.0f, 0.6f, 0.0f}, {2, 0.89f, 0.66f, 0.48f}, {3, 0.0f, 0.0f, 0.5f}},
    50.0f, 50.0f};

void ApplyRecipe(const MapRecipe& recipe)
{
    LoadLevel(recipe.LevelFile);  // found and read through ReadDataFile
    if (recipe.Flooded)
        FloodFrom(recipe.FloodLayer);
    for (const MaterialTint& tint : recipe.Tints)
        TintMaterial(tint.Slot, tint.R, tint.G, tint.B);
}
