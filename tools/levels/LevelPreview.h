// A top-down picture of a level for judging its layout: each column in its
// top block's recipe colour, brighter the higher it stands, darker on slopes
// facing away from the light.
#pragma once

#include "levels/LevelModel.h"

#include <array>
#include <string>

namespace levels {

// Recipe colours per block type 0..3, red, green, blue in 0..1.
using Palette = std::array<std::array<float, 3>, 4>;

bool WritePreview(const Level& level, const Palette& palette, const std::string& path);

}  // namespace levels
