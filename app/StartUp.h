// The run's first and last steps: the shared objects opened in their order,
// what the entry point does before the first screen (the sound volumes, the
// 3-D scene state, the font and the world grids), and the shutdown.
#pragma once

// Constructs the shared objects in their order: the window (open, visible,
// titled "Brimolund"), the audio device and the four sounds, the two empty
// button pictures. The caller has checked DisplayAvailable().
void OpenSharedObjects();

// Releases them in the reverse order: the pictures, the bullets, the sounds,
// the device, the font, and the window last.
void CloseSharedObjects();

// Sets the four volumes once, in their order; they never change afterwards.
void SetSoundVolumes();

// SetupScene, the font from "FreeSansBold.ttf", AllocateWorldGrids.
void StartUp();
