#include "world/LevelFile.h"
#include "world/LevelNumbers.h"
#include "world/WorldGrids.h"

#include "support/TestSupport.h"
#include "world/WorldOracles.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// What the level reader must give for a text: ints extracted from a text
// stream one by one, the last good value repeated after the first failure.
std::vector<std::int32_t> StreamCells(const std::string& text, int capacity)
{
    std::istringstream in(text);
    std::vector<std::int32_t> cells;
    int value = 0;
    while (static_cast<int>(cells.size()) < capacity && in >> value)
        cells.push_back(value);
    return cells;
}

std::vector<std::int32_t> ReaderCells(const std::string& text, int capacity, std::size_t piece)
{
    std::vector<std::int32_t> cells(static_cast<std::size_t>(capacity), 0);
    LevelNumberReader reader(cells.data(), capacity);
    for (std::size_t at = 0; at < text.size() && reader.Wanting(); at += piece)
        reader.Feed(text.data() + at, std::min(piece, text.size() - at));
    reader.Finish();
    cells.resize(static_cast<std::size_t>(reader.Count()));
    return cells;
}

// The numbers 0, 1, 2, ... as text, with a separator after each.
std::string Counting(int count, const std::string& separator)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i % 1000) + separator;
    return text;
}

class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override { AllocateWorldGrids(); }
    fs::path Dir = MakeTempDir("level");
    ScopedWorkingDir InDir{Dir};
};

}  // namespace

// The reader against int extraction from a text stream, on the cases where the
// two could part: signs, every whitespace, range edges, words glued to numbers.
TEST(LevelNumberReader, ExtractsAsATextStreamDoes)
{
    const std::vector<std::string> texts = {
        "1 2 3",
        "  \t\n\v\f\r 7\r\n8\t9  ",
        "+5 -0 -12 +0",
        "2147483647 -2147483648 1",
        "1 2147483648 3",
        "1 -2147483649 3",
        "1 99999999999999999999999 3",
        "1 000000000000000000000000000000000012 3",
        "12-3+4",
        "5.3 7",
        "0x1F 2",
        "4 - 5",
        "4 +",
        "4 -",
        "7abc 8",
        "abc",
        "",
        "   ",
        "-",
        std::string("3 \0 4", 5),
        "1\xff 2",
        "9,10",
    };
    for (const std::string& text : texts) {
        const std::vector<std::int32_t> expected = StreamCells(text, 100);
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, text.size() + 1})
            EXPECT_EQ(ReaderCells(text, 100, piece), expected) << '"' << text << "\" in pieces of " << piece;
    }
}

TEST(LevelNumberReader, StopsAtCapacity)
{
    EXPECT_EQ(ReaderCells("1 2 3 4 5", 3, 1), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(ReaderCells("1 2 3", 3, 100), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(ReaderCells("1 2 34", 3, 5), (std::vector<std::int32_t>{1, 2, 34}));
}

TEST_F(LevelFileTest, SaveThenLoadRestoresTheGridExactly)
{
    std::mt19937 random(7);
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z)
                BlockGrid[x][j][z] = static_cast<std::int32_t>(random() % 4);
    // Craters, values beyond the material slots and the ends of the range.
    for (int z = 0; z < WorldDepth; ++z)
        BlockGrid[50][3][z] = 0;
    BlockGrid[0][0][0] = INT_MIN;
    BlockGrid[1][2][3] = INT_MAX;
    BlockGrid[4][5][6] = -17;
    BlockGrid[99][13][99] = 123456;
    const std::vector<std::int32_t> saved = Snapshot(BlockGrid);
    SaveLevel();
    ResetWorldGrids();
    LoadLevel("level.txt");
    EXPECT_EQ(Snapshot(BlockGrid), saved);
    EXPECT_FALSE(fs::exists(SavedLevelScratchPath));
}

TEST_F(LevelFileTest, SavedTextIsOneSpaceAfterEveryValueAndNoLineBreak)
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z)
                BlockGrid[x][j][z] = (x + j + z) % 4;
    SaveLevel();
    const std::string text = ReadWholeFile("level.txt");
    ASSERT_EQ(text.size(), 280000u);
    EXPECT_EQ(text.substr(0, 12), "0 1 2 3 0 1 ");                // x 0, layer 0, z 0..5
    EXPECT_EQ(text.substr(200, 4), "1 2 ");                        // x 0, layer 1, z 0..1
    EXPECT_EQ(text.substr(2800, 4), "1 2 ");                       // x 1, layer 0, z 0..1
    EXPECT_EQ(text.back(), ' ');
    EXPECT_EQ(text.find('\n'), std::string::npos);

    BlockGrid[0][0][0] = -2147483647 - 1;
    BlockGrid[0][0][1] = 2147483647;
    BlockGrid[99][13][99] = 10;
    SaveLevel();
    const std::string wide = ReadWholeFile("level.txt");
    EXPECT_EQ(wide.substr(0, 23), "-2147483648 2147483647 ");
    EXPECT_EQ(wide.substr(wide.size() - 5), "2 10 ");
}

// Files that differ from a plain level: each case gives the file's text and
// the cells it must produce (the rest of the cells must be the last number).
TEST_F(LevelFileTest, ShortBrokenAndLongFiles)
{
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::int32_t> Leading;  // the first cells, in file order
    };
    std::string rows;  // the numbers of Counting(140000) laid out in rows of 100
    for (int i = 0; i < WorldCells; ++i)
        rows += std::to_string(i % 1000) + (i % 100 == 99 ? "\n" : " ");
    std::string wordAt501 = Counting(500, " ") + "stone " + Counting(600, " ");
    std::string overflowAt501 = Counting(500, "\t") + "2147483648 1 2 3";
    const std::vector<std::int32_t> first1400 = StreamCells(Counting(1400, " "), 1400);
    const std::vector<std::int32_t> first500 = StreamCells(Counting(500, " "), 500);
    const std::vector<std::int32_t> all = StreamCells(Counting(WorldCells, " "), WorldCells);
    const std::vector<Case> cases = {
        {"one row of 100 per line", rows, all},
        {"all on one line", Counting(WorldCells, " "), all},
        {"surplus numbers ignored", Counting(WorldCells, " ") + "5 6 7 word", all},
        {"only 1400 numbers", Counting(1400, " "), first1400},
        {"a word as token 501", wordAt501, first500},
        {"an overflow as token 501", overflowAt501, first500},
        {"one number", "  -3\n", {-3}},
    };
    for (const Case& c : cases) {
        AllocateWorldGrids();
        WriteWholeFile("case.txt", c.Text);
        LoadLevel("case.txt");
        const std::vector<std::int32_t> cells = Snapshot(BlockGrid);
        std::vector<std::int32_t> expected = c.Leading;
        expected.resize(WorldCells, c.Leading.back());
        EXPECT_EQ(cells, expected) << c.Name;
    }
    // The shape in grid terms: 1400 numbers fill x = 0, the 1400th fills the rest.
    WriteWholeFile("case.txt", Counting(1400, " "));
    LoadLevel("case.txt");
    EXPECT_EQ(BlockGrid[0][13][99], 399);
    EXPECT_EQ(BlockGrid[0][13][98], 398);
    EXPECT_EQ(BlockGrid[1][0][0], 399);
    EXPECT_EQ(BlockGrid[99][13][99], 399);
}

TEST_F(LevelFileTest, FileWithoutANumberLeavesTheGridAndSaysSo)
{
    struct Case {
        const char* Name;
        std::string Path;
        const char* Text;  // null: no file is written
    };
    fs::create_directory("a-directory");
    const std::vector<Case> cases = {
        {"missing", "levels//missing.txt", nullptr},
        {"a directory", "a-directory", nullptr},
        {"empty", "empty.txt", ""},
        {"only whitespace", "blank.txt", " \n\t \r\n"},
        {"a word first", "word.txt", "stone 1 2 3"},
        {"a lone sign first", "sign.txt", "- 1 2 3"},
        {"an overflow first", "big.txt", "4294967296 1 2"},
    };
    for (const Case& c : cases) {
        AllocateWorldGrids();
        BlockGrid[7][7][7] = 2;
        const std::vector<std::int32_t> before = Snapshot(BlockGrid);
        if (c.Text)
            WriteWholeFile(c.Path, c.Text);
        ::testing::internal::CaptureStderr();
        LoadLevel(c.Path);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Snapshot(BlockGrid), before) << c.Name;
        EXPECT_NE(said.find('"' + c.Path + '"'), std::string::npos) << c.Name << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.Name << ": " << said;
    }
}

TEST_F(LevelFileTest, ReadableFileSaysNothing)
{
    WriteWholeFile("short.txt", "1 2 3");
    ::testing::internal::CaptureStderr();
    LoadLevel("short.txt");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The scratch file blocked by a directory of its name: the save cannot create
// it, and the level saved before stays whole. A run of failures says one line.
TEST_F(LevelFileTest, FailedSavesKeepTheOldFileAndSayOneLinePerRun)
{
    SaveLevel();
    const std::string old = ReadWholeFile("level.txt");
    ASSERT_EQ(old.size(), 280000u);
    BlockGrid[0][0][0] = 0;
    fs::create_directory(SavedLevelScratchPath);
    ::testing::internal::CaptureStderr();
    SaveLevel();
    SaveLevel();
    SaveLevel();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWholeFile("level.txt"), old);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("\"level.txt\""), std::string::npos) << said;

    fs::remove(SavedLevelScratchPath);
    ::testing::internal::CaptureStderr();
    SaveLevel();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadWholeFile("level.txt").substr(0, 4), "0 1 ");

    // A new run of failures after a success says its own line.
    fs::create_directory(SavedLevelScratchPath);
    ::testing::internal::CaptureStderr();
    SaveLevel();
    SaveLevel();
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    fs::remove(SavedLevelScratchPath);
}

// A full disk: the scratch file leads to /dev/full, whose writes fail.
TEST_F(LevelFileTest, SaveOnAFullDiskKeepsTheOldFile)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    SaveLevel();
    const std::string old = ReadWholeFile("level.txt");
    BlockGrid[3][3][3] = 0;
    fs::create_symlink("/dev/full", SavedLevelScratchPath);
    ::testing::internal::CaptureStderr();
    SaveLevel();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWholeFile("level.txt"), old);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(SavedLevelScratchPath)));
    SaveLevel();  // the failure removed the scratch entry; the next save works
    EXPECT_NE(ReadWholeFile("level.txt"), old);
}

// The target of a rename cannot be a directory that holds files.
TEST_F(LevelFileTest, SaveThatCannotReplaceLeavesNoScratchFile)
{
    fs::create_directories("level.txt/inside");
    ::testing::internal::CaptureStderr();
    SaveLevel();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(fs::is_directory("level.txt/inside"));
    EXPECT_FALSE(fs::exists(SavedLevelScratchPath));
    fs::remove_all("level.txt");
    SaveLevel();  // the end of the run of failures, for the tests after this one
}
