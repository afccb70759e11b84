// Where data files are found: one data directory, chosen once, never the
// working directory; and how they are read.
#include "HostileData.h"
#include "platform/DataFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// The stand-ins for ::read below share this: the file being read, and the
// calls made so far and since one said the file had ended.
std::string ReadPath;
int ReadCalls = 0;
int ReadsAfterTheEnd = 0;
bool ReadEnded = false;

// Hands a read's result on, noting the end of the file. Asked again and again
// after the end, it fails, so that a reader that loops there ends with a
// refusal its case does not expect instead of hanging the test.
ssize_t Noted(ssize_t got)
{
    if (ReadEnded && ++ReadsAfterTheEnd >= 1000) {
        errno = EIO;
        return -1;
    }
    if (got == 0)
        ReadEnded = true;
    return got;
}

// The file loses bytes after it was opened and measured, before the first
// read: down to half, or to nothing.
ssize_t ShrinksToHalf(int file, void* buffer, std::size_t bytes)
{
    struct stat status {};
    if (ReadCalls++ == 0 && (::fstat(file, &status) != 0 || ::truncate(ReadPath.c_str(), status.st_size / 2) != 0))
        return -1;
    return Noted(::read(file, buffer, bytes));
}

ssize_t EmptiedAtOnce(int file, void* buffer, std::size_t bytes)
{
    if (ReadCalls++ == 0 && ::truncate(ReadPath.c_str(), 0) != 0)
        return -1;
    return Noted(::read(file, buffer, bytes));
}

ssize_t OneByteAtATime(int file, void* buffer, std::size_t bytes)
{
    ++ReadCalls;
    return Noted(::read(file, buffer, std::min<std::size_t>(bytes, 1)));
}

ssize_t InterruptedFirst(int file, void* buffer, std::size_t bytes)
{
    if (ReadCalls++ == 0) {
        errno = EINTR;
        return -1;
    }
    return Noted(::read(file, buffer, bytes));
}

ssize_t FailsAfterFourBytes(int file, void* buffer, std::size_t bytes)
{
    if (ReadCalls++ == 0)
        return Noted(::read(file, buffer, std::min<std::size_t>(bytes, 4)));
    errno = EIO;
    return -1;
}

void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::string Slashed(const std::filesystem::path& path) { return path.string() + "/"; }

}  // namespace

// The choice among BRIMOLUND_DATA_DIR, the installed data and the build's
// source tree: what is taken and what is said (nothing only for the
// installed data).
TEST(DataDirectory, TheEnvironmentThenTheInstalledDataThenTheBuildTree)
{
    const auto root = MakeTempDir("data-choice");
    const auto own = root / "own";
    const auto installed = root / "installed";
    const auto build = root / "build";
    for (const auto& dir : {own, installed, build})
        std::filesystem::create_directories(dir);
    WriteBytes(root / "file", "not a directory");
    const ScopedWorkingDir inRoot(root);

    struct Case {
        const char* What;
        std::optional<std::string> Environment;
        std::string Installed;
        std::string Build;
        std::string Expected;
        const char* Said;  // a part of the one line said, or "" for silence
    };
    const Case cases[] = {
        {"installed", std::nullopt, installed.string(), build.string(), Slashed(installed), ""},
        {"own copy", own.string(), installed.string(), build.string(), Slashed(own), "(BRIMOLUND_DATA_DIR)"},
        {"own copy, relative", std::string("own"), installed.string(), build.string(), Slashed(own),
         "(BRIMOLUND_DATA_DIR)"},
        {"build tree", std::nullopt, (root / "none").string(), build.string(), Slashed(build), "source tree"},
        {"not compiled in", std::nullopt, (root / "none").string(), "", Slashed(root / "none"), "no data directory"},
        {"a file", (root / "file").string(), installed.string(), build.string(), Slashed(installed),
         "is not a readable directory"},
        {"missing", (root / "missing").string(), installed.string(), build.string(), Slashed(installed),
         "is not a readable directory"},
        {"empty", std::string(), (root / "none").string(), build.string(), Slashed(build),
         "is not a readable directory"},
        // No case of a directory its mode makes unreadable: root reads any
        // directory whatever its mode, and the tests run as root in CI, so
        // such a case would pass even with the read check left out.
    };
    for (const Case& c : cases) {
        std::ostringstream said;
        const std::string chosen =
            ChooseDataDirectory(c.Environment ? c.Environment->c_str() : nullptr, c.Installed, c.Build, said);
        EXPECT_EQ(chosen, c.Expected) << c.What;
        const std::string lines = said.str();
        if (*c.Said == '\0') {
            EXPECT_EQ(lines, "") << c.What;
        } else {
            EXPECT_NE(lines.find(c.Said), std::string::npos) << c.What << ": " << lines;
            // One line for a plain choice, two when a bad value was passed over
            // for the build tree's.
            EXPECT_LE(std::count(lines.begin(), lines.end(), '\n'), 2) << c.What << ": " << lines;
        }
    }
}

TEST(DataDirectory, AFileInTheWorkingDirectoryNeverReplacesADataFile)
{
    const auto data = MakeTempDir("data-dir");
    const auto work = MakeTempDir("data-work");
    Touch(data / "levels" / "canyon.txt");
    Touch(work / "levels" / "canyon.txt");
    Touch(work / "bloom.sfx");
    const ScopedDataDirectory inData(data);
    const ScopedWorkingDir inWork(work);
    EXPECT_EQ(DataPath("levels//canyon.txt"), Slashed(data) + "levels//canyon.txt");
    EXPECT_EQ(DataPath("bloom.sfx"), Slashed(data) + "bloom.sfx") << "missing there, it is still not taken from here";
    EXPECT_EQ(DataPath("/dev/null"), "/dev/null");
}

TEST(DataDirectory, InstalledDirectoryLiesBesideTheExecutable)
{
    const std::string directory = InstalledDataDirectory();
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(directory, Slashed(executable.parent_path().parent_path() / "share" / "games" / "brimolund"));
}

TEST(DataDirectory, ATestProgramReadsTheSourceTreeData)
{
    EXPECT_EQ(BuildTreeDataDirectory(), std::string(BRIMOLUND_SOURCE_DIR) + "/data/");
    EXPECT_EQ(DataDirectory(), BuildTreeDataDirectory());
}

// Reading a data file: regular files (and links to them) are read whole;
// anything else, and anything larger than its bound, is refused at once with
// one line naming the file.
TEST(ReadDataFile, ReadsRegularFilesAndRefusesEverythingElseInOneLine)
{
    const auto dir = MakeTempDir("read-data");
    ScopedWorkingDir inDir(dir);
    const ScopedDataDirectory inData(dir);
    WriteBytes("plain.txt", "level text");
    WriteBytes("empty.txt", "");
    std::filesystem::create_symlink(dir / "plain.txt", "link.txt");
    std::filesystem::create_directory("directory");
    MakeFifo("fifo");
    std::filesystem::create_symlink(dir / "fifo", "link-to-fifo");
    MakeSparseFile("exact.bin", 1000000);  // exactly the bound below: read
    MakeSparseFile("large.bin", 1000001);  // one byte more: refused
    std::filesystem::create_symlink(dir / "nowhere", "dangling");

    struct Case {
        const char* Name;
        std::optional<std::string> Expected;  // the bytes, or nothing
        const char* Reason;
    };
    const Case cases[] = {
        {"plain.txt", "level text", ""},
        {"empty.txt", "", ""},
        {"link.txt", "level text", ""},
        {"exact.bin", std::string(1000000, '\0'), ""},
        {"large.bin", std::nullopt, "1000001 bytes, more than the 1000000"},
        {"directory", std::nullopt, "a directory, not a regular file"},
        {"fifo", std::nullopt, "a FIFO, not a regular file"},
        {"link-to-fifo", std::nullopt, "a FIFO, not a regular file"},
        {"/dev/null", std::nullopt, "a character device, not a regular file"},
        {"missing.txt", std::nullopt, "No such file or directory"},
        {"dangling", std::nullopt, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const Deadline limit(10.0, std::string("reading ") + c.Name);
        ::testing::internal::CaptureStderr();
        const std::optional<std::vector<char>> bytes = ReadDataFile(c.Name, 1000000);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.Expected) {
            ASSERT_TRUE(bytes.has_value()) << c.Name << ": " << said;
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.Expected) << c.Name;
            EXPECT_EQ(said, "") << c.Name;
        } else {
            EXPECT_FALSE(bytes.has_value()) << c.Name;
            EXPECT_NE(said.find(std::string(c.Name) + '"'), std::string::npos) << c.Name << ": " << said;
            EXPECT_NE(said.find(c.Reason), std::string::npos) << c.Name << ": " << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.Name << ": " << said;
        }
    }
}

TEST(ReadDataFile, ReadsTheDataDirectorysCopyNotTheWorkingDirectorys)
{
    const auto data = MakeTempDir("read-installed");
    const auto work = MakeTempDir("read-work");
    std::filesystem::create_directories(data / "sounds");
    std::filesystem::create_directories(work / "sounds");
    WriteBytes(data / "sounds" / "shoot.wav", "installed");
    WriteBytes(work / "sounds" / "shoot.wav", "stray");
    const ScopedDataDirectory inData(data);
    ScopedWorkingDir inWork(work);
    const std::optional<std::vector<char>> bytes = ReadDataFile("sounds//shoot.wav", 100);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "installed");
}

// Reads that end early, come in pieces, are interrupted or fail: each read
// ends with the bytes that were there, or with a refusal in one line, within
// a time limit, and never reads on once the file has ended.
TEST(ReadDataFile, ShortInterruptedAndFailingReadsEndTheRead)
{
    const auto dir = MakeTempDir("read-short");
    ScopedWorkingDir inDir(dir);
    const ScopedDataDirectory inData(dir);
    const std::string text = "0123456789abcdef";
    struct Case {
        const char* Name;
        DataFileReadCall Read;
        std::optional<std::string> Expected;  // the bytes, or a refusal
    };
    const Case cases[] = {
        {"a file that shrinks to half while it is read", ShrinksToHalf, text.substr(0, 8)},
        {"a file emptied while it is read", EmptiedAtOnce, ""},
        {"a byte a read", OneByteAtATime, text},
        {"a first read interrupted by a signal", InterruptedFirst, text},
        {"a read that fails after four bytes", FailsAfterFourBytes, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes("level.txt", text);
        ReadPath = (dir / "level.txt").string();
        ReadCalls = 0;
        ReadsAfterTheEnd = 0;
        ReadEnded = false;
        SetDataFileReadForTests(c.Read);
        ::testing::internal::CaptureStderr();
        std::optional<std::vector<char>> bytes;
        {
            const Deadline limit(10.0, std::string("reading ") + c.Name);
            bytes = ReadDataFile("level.txt", 1000);
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        SetDataFileReadForTests(nullptr);
        EXPECT_EQ(ReadsAfterTheEnd, 0);
        if (c.Expected) {
            EXPECT_TRUE(bytes.has_value()) << said;
            if (bytes) {
                EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.Expected);
            }
            EXPECT_EQ(said, "");
        } else {
            EXPECT_FALSE(bytes.has_value());
            EXPECT_NE(said.find("level.txt\" not read: Input/output error"), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}
