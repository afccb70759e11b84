// The three maps beyond their level files: which file each loads, whether its
// lowest layers are flooded, the colours of its material slots, and where its
// match starts. Owned by the world; applying a recipe is separate from
// playing its match (frontend/MapPlay.h), so the world it prepares can be
// looked at, simulated or recorded without a window.
#pragma once

#include <vector>

struct MaterialTint {
    int Slot = 1;  // block type 1 to 3
    float R = 1.0f;
    float G = 1.0f;
    float B = 1.0f;
};

struct MapRecipe {
    const char* Name = "";  // the map's name in its recordings: "canyon", "ice", "island"
    const char* LevelFile = "";
    bool Flooded = false;      // FloodFrom(FloodLayer) right after the load
    float FloodLayer = 10.0f;  // first flooded layer, down to the bottom
    std::vector<MaterialTint> Tints;  // applied in this order
    float StartX = 50.0f;
    float StartZ = 50.0f;
};

extern const MapRecipe CanyonRecipe;
extern const MapRecipe IceRecipe;
extern const MapRecipe IslandRecipe;

// LoadLevel the recipe's file, flood it if the recipe says so (before the
// tints, so the flooded cells take slot 3's colour), then TintMaterial each
// slot in order. Slots the recipe does not name keep their tints. The derived
// maps are left to the match start.
void ApplyRecipe(const MapRecipe& recipe);
