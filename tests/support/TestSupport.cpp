#include "support/TestSupport.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "match/Camera.h"

#include <SFML/OpenGL.hpp>
#include <GL/glu.h>

#include <unistd.h>

void OpenTestWindow()
{
    if (!MainWindowOpen()) {
        CreateMainWindow(StartTitle, false);
        CreateButtonImages();
        MainWindow->setActive(true);
        SetupScene();
        // Let the window manager-less X server map the window before reading back.
        sf::Event event;
        while (PollWindowEvent(event)) {
        }
    }
    MainWindow->setActive(true);
}

sf::Color ReadPixel(int x, int y)
{
    GLubyte rgba[4] = {0, 0, 0, 0};
    const int height = static_cast<int>(WindowSize().y);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return sf::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

sf::Vector2i ProjectToWindow(float x, float y, float z)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyCamera();
    GLdouble model[16] = {};
    GLdouble projection[16] = {};
    GLint viewport[4] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0.0;
    GLdouble wy = 0.0;
    GLdouble wz = 0.0;
    gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    const int height = static_cast<int>(WindowSize().y);
    return {static_cast<int>(wx), height - 1 - static_cast<int>(wy)};
}

std::filesystem::path MakeTempDir(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("brimolund-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& dir)
    : Previous(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir() { std::filesystem::current_path(Previous); }
