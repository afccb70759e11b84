// Level files: the whole BlockGrid as 140,000 whitespace-separated integers,
// x outermost, then the layer, then z.
#pragma once

#include <string>

// Reads a level file into BlockGrid.
void LoadLevel(const std::string& path);

// Writes BlockGrid to "level.txt" in the working directory.
void SaveLevel();
