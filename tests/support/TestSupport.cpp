/*
 * Test helpers that drive a real window and the process around a test. The window helpers share
 * MainWindow and its GL context, so OpenTestWindow must run before ReadPixel, ReadWindow,
 * ProjectToWindow or SendWindowEvents; the first three read GL state and the last throws without a
 * window. RAII guards put back environment variables, the working directory and the data directory
 * when they end. Two static initializers pick the data directory and the state folder before main
 * runs. StartMemoryMeasure and MemoryGrowthBytes share MemoryStart, so the first must come before
 * the second.
 */
#include "support/TestSupport.h"

#include "platform/Camera.h"
#include "platform/DataFiles.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <SFML/OpenGL.hpp>
#include <GL/glu.h>

#include <X11/Xlib.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

void OpenTestWindow()
{
    // Only the first call builds the window; the drain loop then gives the server time to map it
    // before any pixels are read.
    if (!MainWindowOpen()) {
        CreateMainWindow(StartTitle);
        CreateButtonImages();
        MainWindow->setActive(true);
        SetupScene();
        // Let the window manager-less X server map the window before reading back.
        sf::Event event;
        while (PollWindowEvent(event)) {
        }
    }
    // Repeated on every call, so the context is current even after another one was activated.
    MainWindow->setActive(true);
}

sf::Color ReadPixel(int x, int y)
{
    GLubyte rgba[4] = {0, 0, 0, 0};
    const int height = static_cast<int>(WindowSize().y);
    glReadBuffer(GL_BACK);
    // Packs rows tightly, whatever alignment earlier code left set.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: with a height of 600, window y 0 reads GL row 599.
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return sf::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

sf::Image ReadWindow()
{
    const sf::Vector2u size = WindowSize();
    std::vector<sf::Uint8> pixels(static_cast<std::size_t>(size.x) * size.y * 4u, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // OpenGL's rows run bottom up.
    std::vector<sf::Uint8> flipped(pixels.size(), 0);
    const std::size_t row = static_cast<std::size_t>(size.x) * 4u;
    // GL row y goes to image row size.y - 1 - y.
    for (unsigned int y = 0; y < size.y; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
    sf::Image image;
    image.create(size.x, size.y, flipped.data());
    return image;
}

sf::FloatRect LitBox(const sf::Image& picture, const sf::IntRect& area)
{
    // The box starts inverted so that any lit pixel shrinks it; if right is still below left,
    // nothing was lit.
    int left = area.left + area.width;
    int top = area.top + area.height;
    int right = area.left - 1;
    int bottom = area.top - 1;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x) {
            const sf::Color colour = picture.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            // A pixel counts only when all three colour channels are at least 128; alpha is
            // ignored.
            if (colour.r < 128 || colour.g < 128 || colour.b < 128)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < left)
        return {};
    // Width and height are inclusive: lit x from 10 to 12 gives a width of 3.
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
            static_cast<float>(bottom - top + 1)};
}

sf::Vector2i ProjectToWindow(float x, float y, float z)
{
    // Loads the camera into a fresh modelview so the matrices match the scene rather than the last
    // draw; the modelview is left holding the camera.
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
    // Truncates the window coordinates and flips y so that it counts from the top.
    return {static_cast<int>(wx), height - 1 - static_cast<int>(wy)};
}

void SendWindowEvents(const std::vector<std::string>& events)
{
    if (!MainWindow)
        throw std::logic_error("SendWindowEvents needs the test window (OpenTestWindow)");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("SendWindowEvents: no connection to the display");
    const Window window = MainWindow->getSystemHandle();
    // Keys far apart in time, so that no release is taken for a key repeat.
    Time time = 1000;
    for (const std::string& name : events) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        // The close box arrives as a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, as a
        // window manager sends it.
        if (name == "close") {
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            continue;
        }
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.same_screen = True;
        // A name X does not know gives NoSymbol, which maps to keycode 0; such events are still
        // sent.
        event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
        for (const int type : {KeyPress, KeyRelease}) {
            event.xkey.type = type;
            event.xkey.time = time;
            time += 100;
            XSendEvent(display, window, False, NoEventMask, &event);
        }
    }
    // Blocks until the server has processed every request sent so far.
    XSync(display, False);
    XCloseDisplay(display);
    // The server has passed them on; give the game's connection a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : Name(name)
{
    // An empty Previous means the variable was unset, and the destructor unsets it again.
    if (const char* previous = std::getenv(name))
        Previous = previous;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (Previous)
        ::setenv(Name.c_str(), Previous->c_str(), 1);
    else
        ::unsetenv(Name.c_str());
}

std::filesystem::path MakeTempDir(const std::string& name)
{
    // The pid keeps concurrent test programs apart; remove_all clears what a previous run with the
    // same pid left behind.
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

namespace {

// A test program reads the source tree's data/ from the start, without the
// line the game says when it takes its data from anywhere but the installed
// directory, which would be in the way of tests that count lines.
const bool SourceDataChosen = [] {
    // Runs at load, before main, so no test sees the installed data directory.
    SetDataDirectory(BuildTreeDataDirectory());
    return true;
}();

// The matches a test plays through the map selection are recorded, as every
// match the game plays is: into a state folder of the tests', never the
// user's.
const bool TestStateChosen = [] {
    // The variable is overwritten, so a user's XDG_STATE_HOME never receives test recordings.
    const std::filesystem::path state = std::filesystem::temp_directory_path() / "brimolund-test-state";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    return true;
}();

}  // namespace

int InPrivateMounts(const std::function<int()>& body)
{
    // Taken before the fork so the child can tell whether its parent died before the death signal
    // was armed.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // If the parent is already gone, getppid no longer matches, and the child quits rather
        // than run unwatched.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            std::_Exit(1);
        // A new mount namespace alone would still share propagation, so / is made recursively
        // private as well; either failure yields NotPermitted.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            std::_Exit(NotPermitted);
        // _Exit skips atexit handlers and static destructors in the child, so it cannot run the
        // parent's copies of them.
        std::_Exit(body());
    }
    int status = 0;
    // -1 when the fork fails, waiting fails, or the child did not exit normally (for example, it
    // was killed by a signal).
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

ScopedDataDirectory::ScopedDataDirectory(const std::filesystem::path& dir) : Previous(DataDirectory())
{
    SetDataDirectory(dir.string());
}

ScopedDataDirectory::~ScopedDataDirectory() { SetDataDirectory(Previous); }

struct Deadline::Watch {
    std::mutex Lock;
    std::condition_variable Done;
    bool Left = false;
    std::thread Thread;
};

// The thread holds a raw pointer to Watch; the destructor frees it only after joining.
Deadline::Deadline(double seconds, std::string what) : Watcher(new Watch)
{
    Watch* watch = Watcher;
    watch->Thread = std::thread([watch, seconds, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(watch->Lock);
        const auto limit = std::chrono::duration<double>(seconds);
        // With the predicate, wait_for returns false only when time runs out while Left is still
        // false, so spurious wakeups are harmless.
        if (!watch->Done.wait_for(lock, limit, [watch] { return watch->Left; })) {
            std::fprintf(stderr, "FAILED: %s did not end within %.0f s\n", what.c_str(), seconds);
            std::fflush(stderr);
            // _Exit ends the whole process at once, without unwinding the hung thread.
            std::_Exit(1);
        }
    });
}

Deadline::~Deadline()
{
    {
        const std::lock_guard<std::mutex> lock(Watcher->Lock);
        // Set under the lock so the watcher cannot check the predicate and then miss the
        // notification.
        Watcher->Left = true;
    }
    Watcher->Done.notify_one();
    // The join must come before delete, since the thread still uses Watch until it returns.
    Watcher->Thread.join();
    delete Watcher;
}

namespace {

// -1 until a measure starts successfully; it is also set back to -1 when a start fails.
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
    // clear tests false if opening or writing clear_refs failed.
    MemoryStart = clear ? StatusBytes("VmRSS") : -1;
    return MemoryStart >= 0;
}

long long MemoryGrowthBytes()
{
    const long long peak = StatusBytes("VmHWM");
    // -1 when no measure was started or the peak cannot be read.
    return MemoryStart < 0 || peak < 0 ? -1 : peak - MemoryStart;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // For a file that cannot be opened, nothing is copied and the string is empty.
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

GuardedBytes::GuardedBytes(const std::string& bytes) : Length(bytes.size())
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages and adds one guard page: with 4096-byte pages and 5000 bytes, two
    // data pages plus a guard, and the data starts at offset 8192 - 5000 = 3192.
    const std::size_t dataPages = (bytes.size() + page - 1) / page;
    MappingBytes = (dataPages + 1) * page;
    void* mapping = ::mmap(nullptr, MappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::runtime_error("GuardedBytes: cannot map " + std::to_string(MappingBytes) + " bytes");
    Mapping = static_cast<char*>(mapping);
    // Right-aligned so that the last byte sits just before the guard page; with no bytes, Start is
    // the guard page itself.
    char* start = Mapping + dataPages * page - bytes.size();
    std::copy(bytes.begin(), bytes.end(), start);
    Start = start;
    // The data pages become read-only and the guard page inaccessible; if either call fails, the
    // mapping is released before throwing.
    if (::mprotect(Mapping, dataPages * page, PROT_READ) != 0 ||
        ::mprotect(Mapping + dataPages * page, page, PROT_NONE) != 0) {
        ::munmap(Mapping, MappingBytes);
        throw std::runtime_error("GuardedBytes: cannot protect the pages");
    }
}

GuardedBytes::~GuardedBytes() { ::munmap(Mapping, MappingBytes); }

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build fills freed memory (up to 1 MiB of each block) with a
// pattern: libraries built without the sanitizer (FreeType reading a font's
// bytes) are not checked when they read freed memory, and the sanitizer keeps
// freed blocks from reuse, so such a read would otherwise see the old bytes
// and pass. ASAN_OPTIONS still overrides this.
extern "C" const char* __asan_default_options() { return "max_free_fill_size=1048576:free_fill_byte=165"; }
#endif
