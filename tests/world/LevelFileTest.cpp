#include "world/LevelFile.h"
#include "world/LevelNumbers.h"
#include "world/WorldGrids.h"

#include "support/TestSupport.h"
#include "world/WorldOracles.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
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

// The names in a directory.
std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

int Failed(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override { AllocateWorldGrids(); }
    fs::path Dir = MakeTempDir("level");
    // Levels are read from Dir as data files and "level.txt" saved there.
    ScopedWorkingDir InDir{Dir};
    ScopedDataDirectory InData{Dir};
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
    EXPECT_EQ(Entries("."), std::set<std::string>{"level.txt"});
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
        EXPECT_NE(said.find(c.Path + '"'), std::string::npos) << c.Name << ": " << said;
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

// Writes made to fail as on a full disk, for this process only: files may
// grow to no more than `bytes` while the object lives (writes beyond fail
// with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &Previous);
        PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, Previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &Previous);
        std::signal(SIGXFSZ, PreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit Previous{};
    void (*PreviousHandler)(int) = nullptr;
};

// Failing writes: the level saved before stays whole, the new file is gone,
// and a run of failures says one line; a success ends the run.
TEST_F(LevelFileTest, FailedSavesKeepTheOldFileAndSayOneLinePerRun)
{
    SaveLevel();
    const std::string old = ReadWholeFile("level.txt");
    ASSERT_EQ(old.size(), 280000u);
    BlockGrid[0][0][0] = 0;
    std::string said;
    {
        const FileSizeLimit full(1000);
        ::testing::internal::CaptureStderr();
        SaveLevel();
        SaveLevel();
        SaveLevel();
        said = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(ReadWholeFile("level.txt"), old);
    EXPECT_EQ(Entries("."), std::set<std::string>{"level.txt"});
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("\"level.txt\""), std::string::npos) << said;
    EXPECT_NE(said.find("cannot write"), std::string::npos) << said;

    ::testing::internal::CaptureStderr();
    SaveLevel();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadWholeFile("level.txt").substr(0, 4), "0 1 ");

    // A new run of failures after a success says its own line.
    {
        const FileSizeLimit full(1000);
        ::testing::internal::CaptureStderr();
        SaveLevel();
        SaveLevel();
        said = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    SaveLevel();  // the end of the run of failures, for the tests after this one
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
    EXPECT_EQ(Entries("."), std::set<std::string>{"level.txt"});
    fs::remove_all("level.txt");
    SaveLevel();  // the end of the run of failures, for the tests after this one
}

// Entries planted where the save writes: at the very name of its new file
// (the test hands out the random part: the planted name first, then a free
// one), and as "level.txt" itself. The save opens none of them: a link's
// target keeps its bytes or is never created, a planted entry stays as it
// was, the save takes the next name, and "level.txt" becomes a plain file
// holding the new level.
TEST_F(LevelFileTest, SaveNeverOpensAnEntryPlantedAtItsNames)
{
    const fs::path outside = MakeTempDir("level-outside");
    const fs::path victim = outside / "precious.txt";
    const std::string planted = std::string(SavedLevelScratchPrefix) + "PLANTD";
    for (int x = 0; x < WorldWidth; ++x)
        BlockGrid[x][0][0] = 2;
    struct Case {
        const char* Name;
        std::string At;
        std::function<void(const std::string&)> Plant;
    };
    const Case cases[] = {
        {"a link to a file outside, at the new file's name", planted,
         [&victim](const std::string& at) { fs::create_symlink(victim, at); }},
        {"a dangling link, at the new file's name", planted,
         [&outside](const std::string& at) { fs::create_symlink(outside / "created.txt", at); }},
        {"someone else's file, at the new file's name", planted,
         [](const std::string& at) { WriteWholeFile(at, "not a level either"); }},
        {"a link to a file outside, as level.txt", SavedLevelPath,
         [&victim](const std::string& at) { fs::create_symlink(victim, at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const std::string& name : Entries("."))
            fs::remove_all(name);
        WriteWholeFile(victim, "not a level");
        c.Plant(c.At);
        const bool link = fs::is_symlink(fs::symlink_status(c.At));
        const std::string before = link ? fs::read_symlink(c.At).string() : ReadWholeFile(c.At);
        int handedOut = 0;
        SetScratchSuffixForTests([&handedOut] { return handedOut++ == 0 ? "PLANTD" : "FRESH1"; });
        ::testing::internal::CaptureStderr();
        SaveLevel();
        const std::string said = ::testing::internal::GetCapturedStderr();
        SetScratchSuffixForTests(nullptr);
        EXPECT_EQ(said, "");
        EXPECT_TRUE(ReadWholeFile(victim) == "not a level") << "the file outside was written";
        EXPECT_EQ(Entries(outside), std::set<std::string>{"precious.txt"});
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(SavedLevelPath)));
        EXPECT_EQ(ReadWholeFile(SavedLevelPath).substr(0, 4), "2 1 ");
        EXPECT_EQ(ReadWholeFile(SavedLevelPath).size(), 280000u);
        if (c.At == SavedLevelPath) {
            EXPECT_EQ(Entries("."), std::set<std::string>{"level.txt"});
            continue;
        }
        // A planted entry is not the save's to change or remove.
        EXPECT_EQ(Entries("."), (std::set<std::string>{"level.txt", planted}));
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(c.At)), link);
        if (fs::is_symlink(fs::symlink_status(c.At)) == link) {
            EXPECT_TRUE((link ? fs::read_symlink(c.At).string() : ReadWholeFile(c.At)) == before)
                << "the planted entry changed";
        }
    }
}

// When every name the save tries is taken (here by a link), the save gives
// up after its attempts: one line, the old level whole, the link and its
// target untouched.
TEST_F(LevelFileTest, SaveWhoseEveryNameIsTakenFailsCleanly)
{
    const fs::path outside = MakeTempDir("level-outside");
    const fs::path victim = outside / "precious.txt";
    WriteWholeFile(victim, "not a level");
    SaveLevel();
    const std::string old = ReadWholeFile(SavedLevelPath);
    const std::string planted = std::string(SavedLevelScratchPrefix) + "PLANTD";
    fs::create_symlink(victim, planted);
    BlockGrid[0][0][0] = 3;
    int tries = 0;
    SetScratchSuffixForTests([&tries] {
        ++tries;
        return "PLANTD";
    });
    ::testing::internal::CaptureStderr();
    SaveLevel();
    SaveLevel();
    const std::string said = ::testing::internal::GetCapturedStderr();
    SetScratchSuffixForTests(nullptr);
    EXPECT_GT(tries, 2);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot create"), std::string::npos) << said;
    EXPECT_TRUE(ReadWholeFile(SavedLevelPath) == old) << "the old level changed";
    EXPECT_TRUE(ReadWholeFile(victim) == "not a level") << "the file outside was written";
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted)) && fs::read_symlink(planted) == victim);
    EXPECT_EQ(Entries("."), (std::set<std::string>{"level.txt", planted}));
    SaveLevel();  // the end of the run of failures, for the tests after this one
}

// A read-only directory and a full disk, made real with a small tmpfs in a
// mount namespace of a child process (root is not stopped by permissions).
// The save fails with its one line, and the old level.txt stays byte for byte.
TEST_F(LevelFileTest, SaveOnAReadOnlyDirectoryOrAFullDiskKeepsTheOldFile)
{
    struct Case {
        const char* Name;
        const char* Options;  // of the tmpfs
        bool ReadOnly;        // remounted read-only after the first save
    };
    const Case cases[] = {
        {"a read-only directory", "size=1m", true},
        // Room for the old level but not for a second copy beside it.
        {"a full disk", "size=400k", false},
    };
    for (const Case& c : cases) {
        const fs::path mountPoint = MakeTempDir("level-mount");
        const int status = InPrivateMounts([&c, &mountPoint] {
            if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, c.Options) != 0)
                return NotPermitted;
            // The working directory still names the directory under the mount.
            if (::chdir(mountPoint.c_str()) != 0)
                return Failed("cannot enter the tmpfs");
            SaveLevel();
            const std::string old = ReadWholeFile("level.txt");
            if (old.size() != 280000u)
                return Failed("the first save did not write level.txt");
            if (c.ReadOnly && ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return Failed("cannot remount read-only");
            BlockGrid[5][5][5] = 3;
            ::testing::internal::CaptureStderr();
            SaveLevel();
            SaveLevel();
            const std::string said = ::testing::internal::GetCapturedStderr();
            if (ReadWholeFile("level.txt") != old)
                return Failed("level.txt changed");
            if (Entries(".") != std::set<std::string>{"level.txt"})
                return Failed("an entry besides level.txt was left");
            if (std::count(said.begin(), said.end(), '\n') != 1 || said.find("\"level.txt\"") == std::string::npos)
                return Failed(("not one line about level.txt: " + said).c_str());
            return 0;
        });
        if (status == NotPermitted)
            GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << c.Name << " not tried";
        EXPECT_EQ(status, 0) << c.Name;
        EXPECT_TRUE(fs::is_empty(mountPoint)) << c.Name << ": the mount was private to the child";
    }
}
