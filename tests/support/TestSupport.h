// Helpers shared by the test programs: a real window under the test display,
// pixels read back from it, temporary directories, files' bytes and bytes
// placed against a guard page.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A whole file's bytes (empty when it cannot be read), and a file made of
// these bytes.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// A copy of some bytes that ends exactly where a page ends, with a page that
// may not be touched right after it: a reader that reads even one byte past
// the end faults at once, in every build (a std::string's spare capacity and
// the allocator's rounding would hide a short over-read, from the sanitizer
// too). The bytes are read-only.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const char* Data() const { return Start; }
    std::size_t Size() const { return Length; }

private:
    char* Mapping = nullptr;
    std::size_t MappingBytes = 0;
    const char* Start = nullptr;
    std::size_t Length = 0;
};

// Captures what SFML writes to its error stream while alive.
class ErrorCapture {
public:
    ErrorCapture() : Previous(sf::err().rdbuf(Buffer.rdbuf())) {}
    ~ErrorCapture() { sf::err().rdbuf(Previous); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    std::string Text() const { return Buffer.str(); }

private:
    std::ostringstream Buffer;
    std::streambuf* Previous;
};

// Opens MainWindow (800 x 600, titled "Brimolund") with the 3-D scene state,
// once per test program; later calls only make its context current.
void OpenTestWindow();

// The colour of window pixel (x, y), y counted from the top, from the back
// buffer as drawn so far (call before display()).
sf::Color ReadPixel(int x, int y);

// The whole back buffer as an image, top row first.
sf::Image ReadWindow();

// The smallest box, in pixels, around every light pixel (each channel at
// least 128: white lettering, half covered or more) of an area of a picture;
// empty when there is none.
sf::FloatRect LitBox(const sf::Image& picture, const sf::IntRect& area);

// The window pixel (x from the left, y from the top) at which the point
// (x, y, z) of the world appears through SceneCamera.
sf::Vector2i ProjectToWindow(float x, float y, float z);

// Sends events to MainWindow through the X server, all in one flush, as the
// window manager and the keyboard would: "close" is the close box's request
// (WM_DELETE_WINDOW), any other name a key's press and release ("f", "p",
// "space", "Escape", X's names for keys). Returns once the server has
// passed them on.
void SendWindowEvents(const std::vector<std::string>& events);

// A fresh empty directory under the system's temporary directory.
std::filesystem::path MakeTempDir(const std::string& name);

// Sets (or, with nullptr, unsets) an environment variable while alive, and
// puts back what it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string Name;
    std::optional<std::string> Previous;
};

// Runs a function with the working directory set to dir, then restores it.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::filesystem::path& dir);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path Previous;
};

// Runs `body` in a child process with a mount namespace of its own, so that
// what it mounts vanishes with it and no other process sees it; the child is
// killed if the test program ends first, however it ends. The child's
// status: what `body` returns, or NotPermitted when this process may not
// have mounts of its own.
constexpr int NotPermitted = 77;
int InPrivateMounts(const std::function<int()>& body);

// Reads the game's data files from dir while alive (SetDataDirectory), then
// from the directory used before. The data directory of a test program is
// otherwise the source tree's data/.
class ScopedDataDirectory {
public:
    explicit ScopedDataDirectory(const std::filesystem::path& dir);
    ~ScopedDataDirectory();
    ScopedDataDirectory(const ScopedDataDirectory&) = delete;
    ScopedDataDirectory& operator=(const ScopedDataDirectory&) = delete;

private:
    std::string Previous;
};

// Ends the test program with a message naming `what` unless the scope is left
// within `seconds`: the time limit of a step that might hang (a load from a
// FIFO), which would otherwise stop the whole test run.
class Deadline {
public:
    Deadline(double seconds, std::string what);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    struct Watch;
    Watch* Watcher = nullptr;
};

// Resident memory of this process, to bound what a step allocates: start a
// measure with StartMemoryMeasure, and MemoryGrowthBytes then tells how far
// the peak of resident memory rose above the resident memory at the start.
// Returns false (and the growth is unknown) where the peak cannot be reset.
bool StartMemoryMeasure();
long long MemoryGrowthBytes();
