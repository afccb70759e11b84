// The three maps of the game, each built from a fixed seed so that running
// the tools again gives byte-identical level files.
#pragma once

#include "levels/LevelModel.h"

namespace levels {

// A high rust-rock plateau, grassed on top, cut by three winding canyons
// whose walls step down in terraces of two layers to a grey stone floor
// (each step climbable, each a wall to a bullet fired from below it), with
// smooth ramps at intervals; rock buttes three layers high stand on top.
Level BuildCanyon();

// A frozen sheet of ice over deep water, with pressure ridges, cracks and
// pools of open water.
Level BuildIce();

// An island of grassy hills and sand beaches in a sea whose surface is
// layer 10 (the island recipe floods layers 10 to 13).
Level BuildIsland();

}  // namespace levels
