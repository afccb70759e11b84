// The about page's opener, with a stand-in for xdg-open first in PATH: one
// opening per press however long "About" is held, the page's absolute path
// as its one argument, never a wait for the opener, and finished openers
// reaped.
#include "frontend/AboutPage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A directory holding about.html and an xdg-open made of `script`, first in
// PATH, the working directory and the data directory while the object lives.
// The script runs with a parent-death signal: however the test program ends
// (a failed deadline's exit, a crash, ctest's time limit), an opener still
// running is killed with it instead of holding the test's output open.
class StubOpener {
public:
    explicit StubOpener(const std::string& name, const std::string& script)
        : Dir(MakeTempDir(name)), OldPath(std::getenv("PATH") ? std::getenv("PATH") : ""), InDir(Dir), InData(Dir)
    {
        std::ofstream(Dir / "about.html") << "<html></html>\n";
        std::ofstream(Dir / "opener.sh") << script;
        std::ofstream(Dir / AboutOpener) << "#!/bin/sh\nexec setpriv --pdeathsig KILL /bin/sh "
                                         << (Dir / "opener.sh") << " \"$@\"\n";
        fs::permissions(Dir / AboutOpener, fs::perms::owner_all);
        setenv("PATH", (Dir.string() + ":" + OldPath).c_str(), 1);
    }
    ~StubOpener() { setenv("PATH", OldPath.c_str(), 1); }
    StubOpener(const StubOpener&) = delete;
    StubOpener& operator=(const StubOpener&) = delete;

    const fs::path Dir;

private:
    const std::string OldPath;
    ScopedWorkingDir InDir;
    ScopedDataDirectory InData;
};

// A descriptor of `path` at exactly `fd`, without close-on-exec, as a game
// file left open would be, while alive; whatever `fd` was before (kept
// aside meanwhile) is put back.
class HeldDescriptor {
public:
    HeldDescriptor(const fs::path& path, int fd) : Fd(fd)
    {
        Saved = ::fcntl(fd, F_DUPFD_CLOEXEC, 100);
        SavedFlags = Saved >= 0 ? ::fcntl(fd, F_GETFD) : 0;
        const int opened = ::open(path.c_str(), O_RDONLY);
        EXPECT_GE(opened, 0) << path;
        if (opened != fd) {
            EXPECT_EQ(::dup2(opened, fd), fd);
            ::close(opened);
        }
    }
    ~HeldDescriptor()
    {
        ::close(Fd);
        if (Saved >= 0) {
            ::dup2(Saved, Fd);
            ::fcntl(Fd, F_SETFD, SavedFlags);
            ::close(Saved);
        }
    }
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;

private:
    int Fd = -1;
    int Saved = -1;  // what was at Fd before, or -1
    int SavedFlags = 0;
};

// Runs passes of the menu (one every 10 ms, "About" as given) until the
// check holds or `seconds` have passed; whether it held.
template <typename Check>
bool PassesUntil(AboutPageOpener& about, bool pressed, double seconds, Check check)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!check()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        about.Update(pressed);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

TEST(AboutPage, OneOpeningPerPressWithThePagesAbsolutePath)
{
    StubOpener stub("about-presses", "echo \"$# $*\" >> opened.txt\n");
    const std::string page = (stub.Dir / "about.html").string();
    EXPECT_EQ(AboutPagePath(), page);
    AboutPageOpener about;
    for (int pass = 0; pass < 60; ++pass)  // held for a second of passes
        about.Update(true);
    about.Update(false);
    about.Update(true);  // a second press
    about.Update(true);
    const auto bothDone = [&about] { return about.Running() == 0; };
    ASSERT_TRUE(PassesUntil(about, false, 10.0, bothDone)) << "the openers were not reaped";
    EXPECT_EQ(ReadBytes(stub.Dir / "opened.txt"), "1 " + page + "\n1 " + page + "\n");
}

// The opener runs until the test lets it end: the menu's passes go on
// meanwhile (passes that waited for it would never end, and the deadline
// would fail the run), and the finished opener is reaped.
TEST(AboutPage, ASlowOpenerNeverHoldsTheMenu)
{
    StubOpener stub("about-slow", "while [ ! -e done ]; do sleep 0.05; done\n");
    AboutPageOpener about;
    {
        const Deadline limit(10.0, "menu passes while the opener runs");
        for (int pass = 0; pass < 20; ++pass)
            about.Update(pass < 10);
    }
    EXPECT_EQ(about.Running(), 1);
    std::ofstream(stub.Dir / "done") << "";
    EXPECT_TRUE(PassesUntil(about, false, 10.0, [&about] { return about.Running() == 0; }));
}

// The opener reads nothing of the game's input and holds none of its files:
// its input is /dev/null and a descriptor the game left open is closed.
TEST(AboutPage, TheOpenerGetsNoInputAndNoDescriptorOfTheGame)
{
    StubOpener stub("about-fds",
                    "readlink /proc/$$/fd/0 > stdin.txt\n"
                    "if [ -e /proc/$$/fd/42 ]; then echo open; else echo closed; fi > fd42.txt\n");
    const int inherited = ::open("about.html", O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(inherited, 0);
    ASSERT_EQ(::dup2(inherited, 42), 42);
    AboutPageOpener about;
    about.Update(true);
    ::close(42);
    ::close(inherited);
    ASSERT_TRUE(PassesUntil(about, false, 10.0, [&about] { return about.Running() == 0; }));
    EXPECT_EQ(ReadBytes(stub.Dir / "stdin.txt"), "/dev/null\n");
    EXPECT_EQ(ReadBytes(stub.Dir / "fd42.txt"), "closed\n");
}

// Every descriptor above the error stream, the lowest among them too, is
// closed in the opener: descriptors 3 and 42 the game left open (without
// close-on-exec) are not the opener's, nor is any other. The stand-in lists
// its own descriptors (ls -l /proc/self/fd), where the one listing is ls's
// own, open on that directory.
TEST(AboutPage, TheOpenerHoldsNoDescriptorAboveTheErrorStream)
{
    StubOpener stub("about-all-fds", "exec ls -l /proc/self/fd > fds.txt\n");
    const HeldDescriptor third(stub.Dir / "about.html", 3);
    const HeldDescriptor far(stub.Dir / "about.html", 42);
    AboutPageOpener about;
    about.Update(true);
    ASSERT_TRUE(PassesUntil(about, false, 10.0, [&about] { return about.Running() == 0; }));
    std::istringstream listing(ReadBytes(stub.Dir / "fds.txt"));
    std::vector<int> own;    // 0, 1, 2
    std::string others;      // any other than the listing's own
    std::string line;
    while (std::getline(listing, line)) {
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;  // "total 0"
        const std::size_t number = line.rfind(' ', arrow - 1) + 1;
        const int fd = std::stoi(line.substr(number, arrow - number));
        const std::string target = line.substr(arrow + 4);
        if (fd <= 2)
            own.push_back(fd);
        else if (!(target.starts_with("/proc/") && target.ends_with("/fd")))
            others += std::to_string(fd) + " -> " + target + "; ";
    }
    EXPECT_EQ(own, (std::vector<int>{0, 1, 2})) << ReadBytes(stub.Dir / "fds.txt");
    EXPECT_EQ(others, "") << ReadBytes(stub.Dir / "fds.txt");
}

TEST(AboutPage, AMissingOpenerSaysOneLineAndChangesNothing)
{
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", MakeTempDir("noopener").c_str(), 1);
    AboutPageOpener about;
    ::testing::internal::CaptureStderr();
    about.Update(true);
    about.Update(true);
    const std::string said = ::testing::internal::GetCapturedStderr();
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(about.Running(), 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(AboutOpener), std::string::npos) << said;
}
