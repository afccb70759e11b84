// Draws a level from any eye point, for choosing the menu pictures' views.
// Usage: scene_shot <level file> canyon|ice|island ex ey ez lx ly lz <out.png>
#include "pictures/BlockScene.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 10) {
        std::cerr << "usage: scene_shot <level file> canyon|ice|island ex ey ez lx ly lz <out.png>\n";
        return 2;
    }
    levels::Level level;
    if (!level.ReadFile(argv[1]))
        return 1;
    scene::LoadMap(level, argv[2]);
    scene::Eye eye;
    eye.X = std::strtof(argv[3], nullptr);
    eye.Y = std::strtof(argv[4], nullptr);
    eye.Z = std::strtof(argv[5], nullptr);
    eye.LookX = std::strtof(argv[6], nullptr);
    eye.LookY = std::strtof(argv[7], nullptr);
    eye.LookZ = std::strtof(argv[8], nullptr);
    return scene::DrawScene(eye, 800, 600).saveToFile(argv[9]) ? 0 : 1;
}
