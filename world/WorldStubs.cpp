// Placeholder bodies until the level files, derived maps and terrain edits land.
#include "world/DerivedMaps.h"
#include "world/LevelFile.h"
#include "world/TerrainEdits.h"

void LoadLevel(const std::string&) {}
void SaveLevel() {}
void UpdateExposure() {}
void UpdateShadows() {}
void CarveCrater(int, int, int, float) {}
void TintMaterial(int, float, float, float) {}
void FloodFrom(float) {}
