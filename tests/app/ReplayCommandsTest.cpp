// --check-replay as the command line runs it, on the recordings the tests
// keep: what it prints and the status it ends with.
#include "app/ReplayCommands.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
std::string Written(const ReplayRecording& recording, const std::filesystem::path& dir, const std::string& name)
{
    const std::string path = (dir / name).string();
    std::ostringstream said;
    ReplayWriter writer(said);
    EXPECT_TRUE(writer.Open(path, recording.Header, recording.Start)) << said.str();
    for (const ReplayFrame& frame : recording.Frames)
        writer.AddFrame(frame);
    if (recording.End)
        writer.Finish(recording.End->Winner, recording.End->WorldDigest);
    return path;
}

}  // namespace

TEST(CheckReplay, TheKeptRecordingsReplayAsRecorded)
{
    for (const char* map : {"canyon", "island"}) {
        const Outcome outcome = Check((Golden / (std::string(map) + ".replay")).string());
        EXPECT_EQ(outcome.Status, 0) << map << ": " << outcome.Out << outcome.Said;
        EXPECT_EQ(outcome.Out, "replay ok: 720 frames, cut short\n") << map;
    }
}

TEST(CheckReplay, StatusAndLinesForEachOutcome)
{
    const auto dir = MakeTempDir("check-replay");
    ReplayReadResult golden = ReadReplay((Golden / "canyon.replay").string());
    ASSERT_EQ(golden.Outcome, ReplayOutcome::Whole) << golden.Line;

    ReplayRecording changed = golden.Recording;
    for (std::size_t i = 200; i < 260; ++i)
        changed.Frames[i].MouseX += 40;  // the player fires elsewhere
    ReplayRecording cut = golden.Recording;
    cut.Frames.resize(300);
    cut.End.reset();
    WriteBytes(dir / "garbage.replay", "BRIMRPLY and then nothing of a replay");

    struct Case {
        const char* What;
        std::string Path;
        int Status;
        std::string Out;   // the start of what is printed
        std::string Said;  // a part of what is said on the error stream, or "" for nothing
    };
    const Case cases[] = {
        {"a changed pointer", Written(changed, dir, "changed.replay"), 1, "replay differs: frame ", ""},
        {"a recording cut short", Written(cut, dir, "cut.replay"), 0, "replay ok: 300 frames, cut short",
         "ends early: no end record"},
        {"not a replay", (dir / "garbage.replay").string(), 2, "", "refused"},
        {"no file", (dir / "none.replay").string(), 2, "", "No such file or directory"},
        {"a directory", dir.string(), 2, "", "a directory"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Check(c.Path);
        EXPECT_EQ(outcome.Status, c.Status) << c.What << ": " << outcome.Out << outcome.Said;
        EXPECT_EQ(outcome.Out.rfind(c.Out, 0), 0u) << c.What << ": " << outcome.Out;
        if (!c.Said.empty()) {
            EXPECT_NE(outcome.Said.find(c.Said), std::string::npos) << c.What << ": " << outcome.Said;
        }
        if (c.Status == 2) {
            EXPECT_EQ(std::count(outcome.Said.begin(), outcome.Said.end(), '\n'), 1) << c.What << ": " << outcome.Said;
        }
    }
}
