// --check-replay as the command line runs it, on the recordings the tests
// keep: what it prints, what it says on the error stream and the status it
// ends with (0 the same, 1 differs, 2 refused).
#include "app/ReplayCommands.h"
#include "combat/Bullet.h"
#include "match/MatchRecorder.h"
#include "match/MatchReplay.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "replay/ReplayWriter.h"
#include "replay/WholeRecording.h"
#include "support/TestSupport.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

const std::filesystem::path Golden = std::filesystem::path(BRIMOLUND_SOURCE_DIR) / "tests" / "replay" / "golden";

struct Outcome {
    int Status = -1;
    std::string Out;
    std::string Said;
};

Outcome Check(const std::string& path)
{
    std::ostringstream out;
    std::ostringstream said;
    const int status = CheckReplayFile(path, out, said);
    return {status, out.str(), said.str()};
}

// A recording written anew from `recording` into `dir`.
std::string Written(const WholeRecording& recording, const std::filesystem::path& dir, const std::string& name)
{
    const std::string path = (dir / name).string();
    std::ostringstream said;
    EXPECT_TRUE(WriteWhole(path, recording, said)) << said.str();
    return path;
}

std::string Bytes(const std::string& bytes, const std::filesystem::path& dir, const std::string& name)
{
    WriteBytes(dir / name, bytes);
    return (dir / name).string();
}

// The verdict of a check's output, its first line, without the lines of
// statistics that follow a "replay ok".
std::string Verdict(const std::string& out)
{
    const std::size_t end = out.find('\n');
    return end == std::string::npos ? out : out.substr(0, end + 1);
}

}  // namespace

TEST(CheckReplay, TheKeptRecordingsReplayAsRecorded)
{
    for (const char* map : {"canyon", "island"}) {
        const Outcome outcome = Check((Golden / (std::string(map) + ".replay")).string());
        EXPECT_EQ(outcome.Status, 0) << map << ": " << outcome.Out << outcome.Said;
        EXPECT_EQ(Verdict(outcome.Out), "replay ok: 720 frames, closed\n") << map;
        // A line a place after the verdict: who played it and what it did.
        std::istringstream lines(outcome.Out.substr(Verdict(outcome.Out).size()));
        std::string line;
        for (const char* place : {"Player: human, ", "Bot1: bot, ", "Bot2: bot, ", "Bot3: bot, "}) {
            ASSERT_TRUE(std::getline(lines, line)) << map << ": " << outcome.Out;
            EXPECT_EQ(line.rfind(place, 0), 0u) << line;
            EXPECT_NE(line.find(" shots, "), std::string::npos) << line;
            EXPECT_NE(line.find(" blasts, "), std::string::npos) << line;
            EXPECT_NE(line.find(" hits taken, health "), std::string::npos) << line;
        }
        EXPECT_FALSE(std::getline(lines, line)) << "more than four places: " << outcome.Out;
    }
}

TEST(CheckReplay, StatusAndLinesForEachOutcome)
{
    const auto dir = MakeTempDir("check-replay");
    const std::string goldenPath = (Golden / "canyon.replay").string();
    WholeRecording golden = ReadWholeFile(goldenPath);
    ASSERT_EQ(golden.Outcome, ReplayOutcome::Whole) << golden.Line;
    golden.Header.Build = ThisBuild();  // this build's recording, whichever build runs the test
    const std::string goldenBytes = ReadBytes(goldenPath);

    WholeRecording changed = golden;
    for (std::size_t i = 200; i < 260; ++i)
        changed.Frames[i].Inputs[0].MouseX += 40;  // the player fires elsewhere
    WholeRecording cut = golden;
    cut.Frames.resize(300);
    cut.End.reset();
    WholeRecording won = golden;
    won.End->Ending = 0;
    WholeRecording full = golden;
    full.End->Ending = ReplayFull;
    WholeRecording otherBuild = golden;
    otherBuild.Header.Build = "clang++ 99, optimised, brimolund 9.9";
    std::string damaged = goldenBytes;
    damaged[goldenBytes.size() / 2] ^= 0x10;

    struct Case {
        const char* What;
        std::string Path;
        int Status;
        std::string Out;   // what is printed, whole
        std::string Said;  // a part of what is said on the error stream, or "" for nothing
    };
    const Case cases[] = {
        {"a changed pointer", Written(changed, dir, "changed.replay"), 1, "replay differs: frame ", ""},
        {"a recording cut", Written(cut, dir, "cut.replay"), 0, "replay ok: 300 frames, cut at frame 300\n",
         "\" is cut before its end record after frame 300 (a match whose game was killed or crashed); it is "
         "replayed up to there\n"},
        {"a win that did not happen", Written(won, dir, "won.replay"), 1,
         "replay differs: the end: the recording's match ended \"Player Wins\", the replayed one goes on\n", ""},
        {"a recording that reached its bound", Written(full, dir, "full.replay"), 0,
         "replay ok: 720 frames, recording full\n", ""},
        {"a recording of another build", Written(otherBuild, dir, "other.replay"), 0, "replay ok: 720 frames, closed\n",
         "was recorded by another build (clang++ 99, optimised, brimolund 9.9); an exact replay is promised only on "
         "the build that recorded it\n"},
        {"a byte changed", Bytes(damaged, dir, "damaged.replay"), 2, "", "is damaged (its checksum fails)\n"},
        {"not a replay", Bytes("BRIMRPLY and then nothing of a replay", dir, "garbage.replay"), 2, "", "refused"},
        {"the first format", Bytes(std::string("BRIMRPLY\x01\x00", 10) + goldenBytes.substr(10), dir, "v1.replay"), 2,
         "", "refused: format version 1; this game reads version 2\n"},
        {"no file", (dir / "none.replay").string(), 2, "", "No such file or directory"},
        {"a directory", dir.string(), 2, "", "a directory"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Check(c.Path);
        EXPECT_EQ(outcome.Status, c.Status) << c.What << ": " << outcome.Out << outcome.Said;
        if (c.Status == 1) {
            EXPECT_EQ(outcome.Out.rfind(c.Out, 0), 0u) << c.What << ": " << outcome.Out;
        } else {
            EXPECT_EQ(Verdict(outcome.Out), c.Out) << c.What;
        }
        if (!c.Said.empty()) {
            EXPECT_NE(outcome.Said.find(c.Said), std::string::npos) << c.What << ": " << outcome.Said;
            EXPECT_EQ(std::count(outcome.Said.begin(), outcome.Said.end(), '\n'), 1) << c.What << ": " << outcome.Said;
        }
    }
}

// The kept recording cut at every record's boundary after its start, and
// inside every record after it (its head, its payload, its checksum), as a
// crash or a kill would leave it: replayed up to its last whole block with
// status 0, and the line on standard output says where it is cut.
TEST(CheckReplay, CutsAtAndInsideEveryRecordPassUpToTheirCut)
{
    const auto dir = MakeTempDir("check-replay-cuts");
    const std::string bytes = ReadBytes(Golden / "canyon.replay");
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    struct Cut {
        std::size_t Length;
        std::uint32_t Frames;
    };
    std::vector<Cut> cuts;
    std::uint32_t frames = 0;
    int records = 0;
    for (std::size_t at = ReplayPreambleBytes; at + RecordHeadBytes <= bytes.size(); ++records) {
        std::uint8_t kind = 0;
        std::uint32_t length = 0;
        ASSERT_TRUE(ReadRecordHead(data + at, kind, length));
        const std::size_t end = at + RecordFrameBytes + length;
        if (records >= 2)  // after the start state
            for (const std::size_t inside : {at + 4, at + RecordHeadBytes + length / 2, end - 2})
                cuts.push_back({inside, frames});
        if (kind == FramesRecord) {
            std::uint32_t count = 0;
            std::memcpy(&count, data + at + RecordHeadBytes + 4, 4);
            frames += count;
        }
        if (records >= 1 && kind != EndRecord)
            cuts.push_back({end, frames});
        at = end;
    }
    ASSERT_GE(records, 10);
    for (const Cut& cut : cuts) {
        const Outcome outcome = Check(Bytes(bytes.substr(0, cut.Length), dir, "cut.replay"));
        const std::string frameCount = std::to_string(cut.Frames);
        EXPECT_EQ(outcome.Status, 0) << "cut at byte " << cut.Length << ": " << outcome.Said;
        EXPECT_EQ(Verdict(outcome.Out), "replay ok: " + frameCount + " frames, cut at frame " + frameCount + "\n")
            << "cut at byte " << cut.Length;
        EXPECT_NE(outcome.Said.find("is cut "), std::string::npos) << outcome.Said;
    }
}

// The kept recordings end with bullets in flight, which the replayed match
// leaves in BulletList; --check-replay frees them when the check is done, so
// that nothing it made is left when the program ends (LeakSanitizer finds
// it otherwise, and the command fails though the check passed).
TEST(CheckReplay, NoBulletOutlivesTheCheck)
{
    const std::string path = (Golden / "canyon.replay").string();
    AllocateWorldGrids();
    {
        ReplayReader reader(path);
        const ReplayCheck check = CheckRecordedMatch(reader);
        ASSERT_TRUE(check.Same) << check.Difference;
        ASSERT_FALSE(BulletList.empty()) << "the recording ends with no bullet in flight";
    }
    ClearBullets();
    const Outcome outcome = Check(path);
    EXPECT_EQ(outcome.Status, 0) << outcome.Out << outcome.Said;
    EXPECT_TRUE(BulletList.empty()) << BulletList.size() << " bullets left";
}

