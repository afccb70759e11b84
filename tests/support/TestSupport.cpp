#include "support/TestSupport.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "match/Camera.h"

#include <SFML/OpenGL.hpp>
#include <GL/glu.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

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

struct Deadline::Watch {
    std::mutex Lock;
    std::condition_variable Done;
    bool Left = false;
    std::thread Thread;
};

Deadline::Deadline(double seconds, std::string what) : Watcher(new Watch)
{
    Watch* watch = Watcher;
    watch->Thread = std::thread([watch, seconds, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(watch->Lock);
        const auto limit = std::chrono::duration<double>(seconds);
        if (!watch->Done.wait_for(lock, limit, [watch] { return watch->Left; })) {
            std::fprintf(stderr, "FAILED: %s did not end within %.0f s\n", what.c_str(), seconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
}

Deadline::~Deadline()
{
    {
        const std::lock_guard<std::mutex> lock(Watcher->Lock);
        Watcher->Left = true;
    }
    Watcher->Done.notify_one();
    Watcher->Thread.join();
    delete Watcher;
}

namespace {

long long MemoryStart = -1;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when absent.
long long StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atoll(line.c_str() + field.size() + 1) * 1024;
    return -1;
}

}  // namespace

bool StartMemoryMeasure()
{
    // Writing 5 to clear_refs resets the peak (VmHWM) to the current size.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    MemoryStart = clear ? StatusBytes("VmRSS") : -1;
    return MemoryStart >= 0;
}

long long MemoryGrowthBytes()
{
    const long long peak = StatusBytes("VmHWM");
    return MemoryStart < 0 || peak < 0 ? -1 : peak - MemoryStart;
}
