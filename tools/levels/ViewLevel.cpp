// Draws a level as a match shows it: the file read by the game's LoadLevel,
// the map's recipe applied and the derived maps computed by the game's own
// operations, and the game's world pass (DrawWorld) run from the match camera
// at a focus point in the game's window; the frame is saved as a PNG.
// Needs a display (run under scripts/with-display).
// Usage: view_level <level file> canyon|ice|island <focus x> <focus z> <out.png>
#include "match/WorldRenderer.h"
#include "pictures/BlockScene.h"
#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "world/LevelFile.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/OpenGL.hpp>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::cerr << "usage: view_level <level file> canyon|ice|island <focus x> <focus z> <out.png>\n";
        return 2;
    }
    if (!DisplayAvailable()) {
        std::cerr << "view_level needs a display\n";
        return 1;
    }
    CreateMainWindow(StartTitle);
    MainWindow->setActive(true);
    SetupScene();
    AllocateWorldGrids();
    LoadLevel(argv[1]);
    scene::PrepareLoadedWorld(scene::RecipeFor(argv[2]));

    // The camera as UpdateCamera places it over the focus.
    const float focusX = std::strtof(argv[3], nullptr);
    const float focusZ = std::strtof(argv[4], nullptr);
    SceneCamera = Camera();
    SceneCamera.FocusX = focusX;
    SceneCamera.FocusZ = focusZ;
    SceneCamera.Centre = Vec3{focusX, 0.0f, focusZ};
    SceneCamera.Eye = Vec3{focusX + 10.0f, 30.0f, focusZ + 10.0f};

    MainWindow->setActive(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawWorld();
    sf::Texture frame;
    frame.create(MainWindow->getSize().x, MainWindow->getSize().y);
    frame.update(*MainWindow);
    const bool saved = frame.copyToImage().saveToFile(argv[5]);
    DestroyMainWindow();
    return saved ? 0 : 1;
}
