// Where data files are found: the working directory first, entry by entry,
// then the installed data directory.
#include "app/DataFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Creates the parent directories as needed and writes a one-byte file, so the entry exists.
void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

class DataPathTest : public ::testing::Test {
protected:
    // Resets the installed directory after each test, since SetInstalledDataDirectory sets state
    // that later tests would otherwise read.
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

    // bloom.sfx exists in both places, so the working copy wins. canyon.txt exists only when
    // installed, so the result is the installed path, a '/' and the relative name as given, with
    // its doubled slash kept.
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

// By default the installed directory is the executable's own directory followed by
// /../share/games/brimolund/, left unnormalised.
TEST_F(DataPathTest, InstalledDirectoryLiesBesideTheExecutable)
{
    const std::string& directory = InstalledDataDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.front(), '/');
    const std::string tail = "/../share/games/brimolund/";
    ASSERT_GE(directory.size(), tail.size());
    EXPECT_EQ(directory.substr(directory.size() - tail.size()), tail);
    // On Linux, /proc/self/exe links to the running executable; its directory must be the prefix.
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(directory.substr(0, directory.size() - tail.size()),
              executable.substr(0, executable.rfind('/')));
}
