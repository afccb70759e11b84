// Where data files are found: one data directory, chosen once, never the
// working directory; and how they are read.
#include "HostileData.h"
#include "platform/DataFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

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
