// Every kind of data file the game reads (level, picture, font, sound, shader)
// replaced by what a careless or hostile user could leave in its place: a
// directory, a FIFO, an empty file, a truncated one, one that lies about its
// contents, one larger than the game can use. Each load must end within a
// time limit, allocate no more than a bounded amount, leave its object empty
// (or, where the file format allows, hold what the file really holds), and
// the next load of a good file into the same object must work.
#include "HostileData.h"
#include "match/BloomEffect.h"
#include "platform/Audio.h"
#include "platform/DataFiles.h"
#include "platform/DataLoaders.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"
#include "world/LevelFile.h"
#include "world/WorldGrids.h"
#include "world/WorldOracles.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// What a hostile case must leave: the object empty, or holding the part of
// the file that is really there (a level cut short fills the rest of the grid
// with its last number; a sound cut short plays what is left).
enum class Outcome { Empty, WhatIsThere };

// How long one load may take, and how far it may raise the peak of resident
// memory. Every load of a good file stays far below both; the faults these
// cases catch took gigabytes or never ended.
constexpr double LoadSeconds = 20.0;
constexpr long long LoadBytes = 96ll << 20;

std::string SourceData(const std::string& relative)
{
    return std::string(BRIMOLUND_SOURCE_DIR) + "/data/" + relative;
}

std::string FontFile()
{
    const std::string copied = SourceData("FreeSansBold.ttf");
    return fs::exists(copied) ? copied : "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf";
}

// The real font with every table's length claiming 2 GB.
std::string LyingFont()
{
    std::string font = ReadBytes(FontFile());
    const int tables = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
    for (int i = 0; i < tables; ++i)
        font.replace(12 + 16 * i + 12, 4, "\x7F\xFF\xFF\xF0", 4);
    return font;
}

// A 144-byte WAVE file whose data chunk claims 2 GB.
std::string LyingSound()
{
    std::string wave = ReadBytes(SourceData("sounds/select.wav")).substr(0, 44);
    wave.replace(40, 4, "\xF0\xFF\xFF\x7F", 4);
    return wave + std::string(100, '\x10');
}

// One kind of data file: how to make its hostile variants, how to load one
// into the kind's object, and whether that object then holds anything.
struct Kind {
    const char* Name;
    std::string Good;  // a file the game ships
    std::size_t Bound;
    std::string Lying;    // contents that lie about themselves
    std::string Oversized;  // contents beyond what the game can use; empty: a sparse file over Bound
    Outcome Truncated = Outcome::Empty;
    Outcome LyingOutcome = Outcome::Empty;
    std::function<bool(const std::string& path)> Load;  // true: the object holds something
};

class HostileFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenTestWindow();
        AllocateWorldGrids();
        Device.Open();
    }

    // Loads `path` as `kind` within the time limit, and checks the memory it
    // took and what it left.
    void ExpectLoad(const Kind& kind, const std::string& path, const std::string& what, Outcome outcome)
    {
        SCOPED_TRACE(std::string(kind.Name) + ", " + what);
        const bool measured = StartMemoryMeasure();
        bool holds = false;
        {
            const Deadline limit(LoadSeconds, std::string("loading the ") + kind.Name + " " + what);
            holds = kind.Load(path);
        }
        if (measured) {
            EXPECT_LT(MemoryGrowthBytes(), LoadBytes);
        }
        EXPECT_EQ(holds, outcome == Outcome::WhatIsThere);
        // The next step: the same object takes a good file.
        EXPECT_TRUE(kind.Load(kind.Good));
    }

    static AudioDevice Device;
};

AudioDevice HostileFilesTest::Device;

// The loaders of the game's five kinds of data file, each into one object
// that lives through all its cases, as the game's own objects do.
std::vector<Kind> Kinds(AudioDevice& device)
{
    static sf::Texture picture;
    static std::vector<char> fontBytes;
    static sf::Font font;
    static Sound sound;
    const std::string shader = ReadBytes(SourceData("bloom.sfx"));
    return {
        {"level", SourceData("levels/canyon.txt"), MaxLevelFileBytes, std::string(10'000'000, '9'), "",
         Outcome::WhatIsThere, Outcome::Empty,
         [](const std::string& path) {
             // A marker no level holds: a load that stored anything changes it.
             std::fill(GridCells(BlockGrid), GridCells(BlockGrid) + WorldCells, 77);
             LoadLevel(path);
             return BlockGrid[0][0][0] != 77;
         }},
        {"picture", SourceData("images/buttons.png"), MaxPictureFileBytes,
         MakePng({16, 16, 8, 6, false}, 256u << 20), MakePng({17000, 17000, 8, 6, false}, 1u << 20),
         Outcome::Empty, Outcome::Empty,
         [](const std::string& path) {
             LoadPicture(picture, path);
             sf::Sprite sprite(picture);
             DrawOverlay(sprite);  // an empty picture draws nothing, and nothing breaks
             return picture.getSize().x > 0;
         }},
        {"font", FontFile(), MaxFontFileBytes, LyingFont(), "", Outcome::Empty, Outcome::Empty,
         [](const std::string& path) {
             LoadFont(font, fontBytes, path);
             sf::Text text("Bot3 Wins", font, 35);
             DrawOverlay(text);
             return !font.getInfo().family.empty();
         }},
        {"sound", SourceData("sounds/explosion2.wav"), MaxSoundFileBytes, LyingSound(), "",
         Outcome::WhatIsThere, Outcome::WhatIsThere,
         [&device](const std::string& path) {
             sound.Open(device, path);
             sound.Play();
             return !sound.IsEmpty();
         }},
        {"shader", SourceData("bloom.sfx"), MaxShaderFileBytes, std::string("\0\x01\xFF{{{{\0", 8) + shader, "",
         Outcome::Empty, Outcome::Empty,
         [](const std::string& path) {
             BloomEffect bloom(path);
             bloom.Draw();
             return bloom.IsLoaded();
         }},
    };
}

}  // namespace

TEST_F(HostileFilesTest, EveryKindOfDataFileSurvivesEveryHostileReplacement)
{
    ASSERT_FALSE(Device.IsEmpty()) << "the null backend should always open";
    const ErrorCapture quiet;  // SFML's own complaints about the files
    for (const Kind& kind : Kinds(Device)) {
        const fs::path dir = MakeTempDir(std::string("hostile-") + kind.Name);
        const std::string good = ReadBytes(kind.Good);
        ASSERT_FALSE(good.empty()) << kind.Name;
        ASSERT_TRUE(kind.Load(kind.Good)) << kind.Name << ": the good file does not load";

        fs::create_directory(dir / "directory");
        MakeFifo(dir / "fifo");
        WriteBytes(dir / "empty", "");
        WriteBytes(dir / "truncated", good.substr(0, good.size() / 2));
        WriteBytes(dir / "lying", kind.Lying);
        if (kind.Oversized.empty())
            MakeSparseFile(dir / "oversized", kind.Bound + 1);
        else
            WriteBytes(dir / "oversized", kind.Oversized);
        const std::pair<const char*, Outcome> cases[] = {
            {"missing", Outcome::Empty},    {"directory", Outcome::Empty},
            {"fifo", Outcome::Empty},       {"empty", Outcome::Empty},
            {"truncated", kind.Truncated},  {"lying", kind.LyingOutcome},
            {"oversized", Outcome::Empty},
        };
        for (const auto& [name, outcome] : cases)
            ExpectLoad(kind, (dir / name).string(), name, outcome);
    }
}
