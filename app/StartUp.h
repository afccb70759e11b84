// What the entry point does before the first screen: the sound volumes, the
// 3-D scene state, the font and the world grids.
#pragma once

// Sets the four volumes once, in their order; they never change afterwards.
void SetSoundVolumes();

// SetupScene, the font from "FreeSansBold.ttf", AllocateWorldGrids.
void StartUp();
