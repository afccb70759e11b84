// Draws a level as a match shows it: the map's recipe applied, the derived
// maps computed, and the world drawn from the match camera at a focus point
// inside the match's culling window; the frame is saved as a PNG. Needs a
// display (run under scripts/with-display).
// Usage: view_level <level file> canyon|ice|island <focus x> <focus z> <out.png>
#include "levels/LevelModel.h"
#include "pictures/BlockScene.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::cerr << "usage: view_level <level file> canyon|ice|island <focus x> <focus z> <out.png>\n";
        return 2;
    }
    levels::Level level;
    if (!level.ReadFile(argv[1])) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const float focusX = std::strtof(argv[3], nullptr);
    const float focusZ = std::strtof(argv[4], nullptr);
    scene::LoadMap(level, argv[2]);
    const sf::Image frame = scene::DrawScene(scene::MatchEye(focusX, focusZ), 800, 600, true, focusX, focusZ);
    return frame.saveToFile(argv[5]) ? 0 : 1;
}
