// Where data files are found: the working directory first, entry by entry,
// then the installed data directory; and how they are read.
#include "HostileData.h"
#include "platform/DataFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace {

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
