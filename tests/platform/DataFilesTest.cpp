// Where data files are found: the working directory first, entry by entry,
// then the installed data directory; and how they are read.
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

class DataPathTest : public ::testing::Test {
protected:
    void TearDown() override { SetInstalledDataDirectory(""); }
};

}  // namespace

TEST_F(DataPathTest, WorkingDirectoryEntryWinsElseInstalledCopyElseTheNameItself)
{
    const auto installed = MakeTempDir("data-installed");
    const auto work = MakeTempDir("data-work");
    Touch(installed / "levels" / "canyon.txt");
    Touch(installed / "bloom.sfx");
    Touch(work / "bloom.sfx");
    std::filesystem::create_directory(work / "images");  // an entry of another kind still counts
    SetInstalledDataDirectory(installed.string());
    ScopedWorkingDir inWork(work);

    struct Case {
        const char* Relative;
        std::string Expected;
    } cases[] = {
        {"bloom.sfx", "bloom.sfx"},
        {"levels//canyon.txt", installed.string() + "/levels//canyon.txt"},
        {"images", "images"},
        {"sounds//shoot.wav", "sounds//shoot.wav"},  // nowhere: the name as given
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataPath(c.Relative), c.Expected) << c.Relative;
}

TEST_F(DataPathTest, InstalledDirectoryLiesBesideTheExecutable)
{
    const std::string& directory = InstalledDataDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.front(), '/');
    const std::string tail = "/../share/games/brimolund/";
    ASSERT_GE(directory.size(), tail.size());
    EXPECT_EQ(directory.substr(directory.size() - tail.size()), tail);
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(directory.substr(0, directory.size() - tail.size()),
              executable.substr(0, executable.rfind('/')));
}

// Reading a data file: regular files (and links to them) are read whole;
// anything else, and anything larger than its bound, is refused at once with
// one line naming the file.
TEST(ReadDataFile, ReadsRegularFilesAndRefusesEverythingElseInOneLine)
{
    const auto dir = MakeTempDir("read-data");
    ScopedWorkingDir inDir(dir);
    WriteBytes("plain.txt", "level text");
    WriteBytes("empty.txt", "");
    std::filesystem::create_symlink(dir / "plain.txt", "link.txt");
    std::filesystem::create_directory("directory");
    MakeFifo("fifo");
    std::filesystem::create_symlink(dir / "fifo", "link-to-fifo");
    MakeSparseFile("large.bin", 1000001);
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
            EXPECT_NE(said.find('"' + std::string(c.Name) + '"'), std::string::npos) << c.Name << ": " << said;
            EXPECT_NE(said.find(c.Reason), std::string::npos) << c.Name << ": " << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.Name << ": " << said;
        }
    }
}

TEST(ReadDataFile, ReadsTheInstalledCopyWhenTheWorkingDirectoryHasNone)
{
    const auto installed = MakeTempDir("read-installed");
    const auto work = MakeTempDir("read-work");
    std::filesystem::create_directories(installed / "sounds");
    WriteBytes(installed / "sounds" / "shoot.wav", "installed");
    SetInstalledDataDirectory(installed.string());
    ScopedWorkingDir inWork(work);
    const std::optional<std::vector<char>> bytes = ReadDataFile("sounds//shoot.wav", 100);
    SetInstalledDataDirectory("");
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
            if (bytes)
                EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.Expected);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_FALSE(bytes.has_value());
            EXPECT_NE(said.find("\"level.txt\" not read: Input/output error"), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}
