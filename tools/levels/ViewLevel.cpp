// Draws a level as a match shows it: the map's recipe applied, the derived
// maps computed, the world drawn from the match camera at a focus point, and
// the frame saved as a PNG. Needs a display (run under scripts/with-display).
// Usage: view_level <level file> canyon|ice|island <focus x> <focus z> <out.png>
//
// The world pass, exposure, shadows and tints follow the game's rules; they
// are written out here so that the maps can be judged before the game's own
// renderer is at hand.
#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "levels/LevelModel.h"
#include "match/BoxFaces.h"
#include "match/Camera.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/OpenGL.hpp>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void TintType(int type, float r, float g, float b)
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            for (int layer = 0; layer < WorldLayers; ++layer)
                if (BlockGrid[x][layer][z] == type) {
                    const int red = std::rand();
                    const int green = std::rand();
                    const int blue = std::rand();
                    TintGrid[x][layer][z].r = static_cast<float>(r + (red % 100) * static_cast<double>(0.0005f));
                    TintGrid[x][layer][z].g = static_cast<float>(g + (green % 100) * static_cast<double>(0.0005f));
                    TintGrid[x][layer][z].b = static_cast<float>(b + (blue % 100) * static_cast<double>(0.0005f));
                }
}

void ApplyRecipe(const std::string& map)
{
    if (map == "canyon") {
        TintType(1, 0.61f, 0.35f, 0.24f);
        TintType(2, 0.0f, 0.4f, 0.0f);
        TintType(3, 0.4f, 0.4f, 0.4f);
    } else if (map == "ice") {
        TintType(3, 0.0f, 0.0f, 0.5f);
        TintType(1, 0.9f, 0.9f, 0.9f);
    } else {
        for (int x = 0; x < WorldWidth; ++x)
            for (int z = 0; z < WorldDepth; ++z)
                for (int layer = 10; layer < WorldLayers; ++layer)
                    BlockGrid[x][layer][z] = 3;
        TintType(1, 0.0f, 0.6f, 0.0f);
        TintType(2, 0.89f, 0.66f, 0.48f);
        TintType(3, 0.0f, 0.0f, 0.5f);
    }
}

void DeriveMaps()
{
    for (int x = 1; x < WorldWidth - 1; ++x)
        for (int layer = 1; layer < WorldLayers - 1; ++layer)
            for (int z = 1; z < WorldDepth - 1; ++z)
                ExposureGrid[x][layer][z] =
                    BlockGrid[x + 1][layer][z] == 0 || BlockGrid[x - 1][layer][z] == 0 ||
                    BlockGrid[x][layer + 1][z] == 0 || BlockGrid[x][layer - 1][z] == 0 ||
                    BlockGrid[x][layer][z + 1] == 0 || BlockGrid[x][layer][z - 1] == 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                ShadowGrid[x][layer][z] = 0;
                for (int t = 1; x - t >= 0 && layer - t >= 0 && z - t >= 0; ++t)
                    if (BlockGrid[x - t][layer - t][z - t] != 0) {
                        ShadowGrid[x][layer][z] = 1;
                        break;
                    }
            }
}

void DrawBlocks(float focusX, float focusZ)
{
    for (int x = 0; x < WorldWidth; ++x) {
        if (!(focusX - 60.0 < x && x < focusX + 30.0))
            continue;
        for (int z = 0; z < WorldDepth; ++z) {
            if (!(focusZ - 60.0 < z && z < focusZ + 30.0))
                continue;
            for (int layer = 0; layer < WorldLayers; ++layer) {
                if (BlockGrid[x][layer][z] == 0 || ExposureGrid[x][layer][z] == 0)
                    continue;
                const Tint& tint = TintGrid[x][layer][z];
                const float shade = ShadowGrid[x][layer][z] ? 0.5f : 1.0f;
                const GLfloat colour[4] = {tint.r * shade, tint.g * shade, tint.b * shade, 1.0f};
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                ApplyCamera();
                glTranslatef(static_cast<float>(x), static_cast<float>(-layer), static_cast<float>(z));
                glBindTexture(GL_TEXTURE_2D, 0);
                glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
                DrawBox(1.0f, 1.0f, 1.0f);
            }
        }
    }
}

}  // namespace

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
    if (!DisplayAvailable()) {
        std::cerr << "no display\n";
        return 1;
    }
    const float focusX = std::strtof(argv[3], nullptr);
    const float focusZ = std::strtof(argv[4], nullptr);
    CreateMainWindow(StartTitle, false);
    MainWindow->setActive(true);
    SetupScene();
    AllocateWorldGrids();
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z)
                BlockGrid[x][layer][z] = level.Get(x, layer, z);
    ApplyRecipe(argv[2]);
    DeriveMaps();
    SceneCamera = Camera();
    SceneCamera.FocusX = focusX;
    SceneCamera.FocusZ = focusZ;
    SceneCamera.Centre = Vec3{focusX, 0.0f, focusZ};
    SceneCamera.Eye = Vec3{focusX + 10.0f, 30.0f, focusZ + 10.0f};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawBlocks(focusX, focusZ);
    sf::Texture frame;
    frame.create(MainWindow->getSize().x, MainWindow->getSize().y);
    frame.update(*MainWindow);
    const bool saved = frame.copyToImage().saveToFile(argv[5]);
    DestroyMainWindow();
    return saved ? 0 : 1;
}
