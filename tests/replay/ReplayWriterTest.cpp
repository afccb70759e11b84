// The writer: failures that say one line, once, with the frames the file
// keeps, and leave a file that reads as cut (or no file at all); a recording
// that reaches its bound ends there cleanly and reads whole.
#include "ReplaySamples.h"
#include "replay/ReplayFolder.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "replay/ReplayWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <ctime>
#include <functional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A writer told to record and then fed a match: what it said on its report
// ("opened" first when `open` succeeded).
std::string RecordMatch(ReplayWriter& writer, std::ostringstream& report, const std::function<bool()>& open)
{
    const bool opened = open();
    const std::vector<ReplayFrame> frames = SampleFrames(200);
    const std::vector<bool> paused = SamplePaused(200);
    for (std::size_t i = 0; i < frames.size(); ++i)
        writer.AddFrame(frames[i], paused[i]);
    writer.Finish(ReplayEnd{0, 0, 1000, 7, 8});
    return opened ? "opened\n" + report.str() : report.str();
}

// The line of a writer that stopped after keeping `frames` frames.
std::string Stopped(const fs::path& path, const std::string& reason, std::size_t frames)
{
    return "Replay \"" + path.string() + "\" stopped: " + reason + "; it keeps the match's first " +
           std::to_string(frames) + " frames\n";
}

// The recording's frames up to `frames`, as read back from a cut file.
void ExpectCutAfter(const fs::path& path, const WholeRecording& recording, std::size_t frames)
{
    const WholeRecording read = ReadWholeFile(path.string());
    EXPECT_EQ(read.Outcome, ReplayOutcome::Cut) << read.Line;
    EXPECT_EQ(read.Line, "Replay \"" + path.string() + "\" is cut before its end record after frame " +
                             std::to_string(frames) + " (a match whose game was killed or crashed)");
    WholeRecording prefix = recording;
    prefix.Frames.resize(frames);
    prefix.End.reset();
    ExpectSameRecording(prefix, read);
}

// The frames of the blocks a file of these bytes holds whole.
std::size_t FramesInBlocks(const std::vector<std::uint8_t>& bytes, std::size_t upTo)
{
    std::size_t frames = 0;
    for (const RecordSpan& span : RecordSpans(bytes))
        if (span.Kind == FramesRecord && span.End() <= upTo)
            frames = span.FirstFrame + span.Frames;
    return frames;
}

// Packing that fails from its `failFrom`th call on (0: the first).
int FailFrom = 0;
int Packed = 0;
int FailingCompress(unsigned char* to, unsigned long* toSize, const unsigned char* from, unsigned long fromSize, int level)
{
    if (Packed++ >= FailFrom)
        return Z_MEM_ERROR;
    return compress2(to, toSize, from, fromSize, level);
}

}  // namespace

// A writer that cannot record says one line naming the file (or the folder)
// and the reason, once; then every frame and the end pass without a word.
TEST(ReplayWriter, FailuresSayOneLineAndRecordingStops)
{
    const UtcZone utc;
    const fs::path dir = MakeTempDir("replay-fail");
    ReplayHeader header = SampleHeader("ice");
    header.StartTime = SampleTime();
    const ReplayStart start = MapStart("ice");

    struct Case {
        const char* Name;
        std::function<void()> Prepare;
        std::optional<std::string> State;  // XDG_STATE_HOME
        std::optional<std::string> Home;
        std::string Path;   // for Open; empty: OpenInReplayFolder
        std::string Line;
    };
    const std::string target = (dir / "target.txt").string();
    const Case cases[] = {
        {"no HOME", [] {}, std::nullopt, std::nullopt, "",
         "Replay not recorded: neither XDG_STATE_HOME nor HOME names an absolute folder\n"},
        {"the replay folder is a file", [&] {
             fs::create_directories(dir / "a/brimolund");
             WriteBytes(dir / "a/brimolund/replays", "x"); },
         (dir / "a").string(), "/nowhere", "",
         "Replay \"" + (dir / "a/brimolund/replays").string() + "\" not recorded: not a folder\n"},
        {"a folder above it is a file", [&] { WriteBytes(dir / "b", "x"); },
         (dir / "b").string(), "/nowhere", "",
         "Replay \"" + (dir / "b/brimolund/replays").string() + "\" not recorded: cannot make \"" +
             (dir / "b/brimolund").string() + "\": Not a directory\n"},
        {"a planted link at the exact name", [&] {
             WriteBytes(target, "victim");
             fs::create_symlink(target, dir / "planted.replay"); },
         std::nullopt, std::nullopt, (dir / "planted.replay").string(),
         "Replay \"" + (dir / "planted.replay").string() + "\" not recorded: File exists\n"},
        {"a dangling link at the exact name", [&] { fs::create_symlink(dir / "created-through-link", dir / "dangling.replay"); },
         std::nullopt, std::nullopt, (dir / "dangling.replay").string(),
         "Replay \"" + (dir / "dangling.replay").string() + "\" not recorded: File exists\n"},
        {"a folder that does not exist", [] {}, std::nullopt, std::nullopt, (dir / "missing/x.replay").string(),
         "Replay \"" + (dir / "missing/x.replay").string() + "\" not recorded: No such file or directory\n"},
        {"a map name the format refuses", [&] { header.Map = "Ice/../x"; }, (dir / "c").string(), std::nullopt, "",
         "Replay \"" + (dir / "c/brimolund/replays").string() +
             "\" not recorded: a map name that is not 1 to 32 letters a to z\n"},
        {"every name of the moment taken", [&] {
             fs::create_directories(dir / "d/brimolund/replays");
             for (int number = 1; number <= MaxReplayNameNumber; ++number)
                 WriteBytes(dir / "d/brimolund/replays" / ReplayFileName(SampleTime(), "ice", number), "taken"); },
         (dir / "d").string(), std::nullopt, "",
         "Replay \"" + (dir / "d/brimolund/replays/2026-12-17T11-30-05-ice-99.replay").string() +
             "\" not recorded: File exists\n"},
    };
    for (const Case& c : cases) {
        header.Map = "ice";
        c.Prepare();
        const ScopedEnv state("XDG_STATE_HOME", c.State ? c.State->c_str() : nullptr);
        const ScopedEnv home("HOME", c.Home ? c.Home->c_str() : nullptr);
        std::ostringstream report;
        ReplayWriter writer(report);
        const std::string said = RecordMatch(writer, report, [&] {
            return c.Path.empty() ? writer.OpenInReplayFolder(header, start) : writer.Open(c.Path, header, start);
        });
        EXPECT_EQ(said, c.Line) << c.Name;
        EXPECT_FALSE(writer.Recording()) << c.Name;
    }
    EXPECT_EQ(ReadBytes(target), "victim");
    EXPECT_FALSE(fs::exists(dir / "created-through-link"));
}

// Values outside the format's bounds are not recorded: the frames before
// the first such frame are written, gathered or not, the line names the
// frame and says how many frames the file keeps, and the file reads as cut
// there. A frame of as many events as a frame may hold is recorded whole;
// one more stops the recording (70,000 events in the 72nd frame of a match,
// before its first block was written, keep the 71 before).
TEST(ReplayWriter, AFrameOutOfBoundsStopsTheRecordingRightBeforeIt)
{
    const fs::path dir = MakeTempDir("replay-bad-frame");
    std::vector<ReplayFrame> frames = SampleFrames(200);
    frames[20].Events.assign(MaxReplayEventsPerFrame, ReplayEvent{ReplayResized, -7});
    std::vector<ReplayFrame> tooManyEvents = frames;
    tooManyEvents[150].Events.assign(MaxReplayEventsPerFrame + 1, ReplayEvent{ReplayKeyPressed, 3});
    std::vector<ReplayFrame> badTime = frames;
    badTime[150].FrameSeconds = -1.0f;
    std::vector<ReplayFrame> early(71);
    for (ReplayFrame& frame : early)
        frame.FrameSeconds = 0.01f;
    early.push_back(early.back());
    early.back().Events.assign(70000, ReplayEvent{ReplayKeyPressed, 3});
    const std::vector<bool> paused = SamplePaused(200);
    struct Case {
        const char* Name;
        const std::vector<ReplayFrame>& Frames;
        std::size_t Bad;
        std::string Reason;
    } cases[] = {
        {"events.replay", tooManyEvents, 150, "frame 150: 65537 events in a frame, more than 65536"},
        {"time.replay", badTime, 150, "frame 150: a frame time that is not a finite number of seconds"},
        {"early.replay", early, 71, "frame 71: 70000 events in a frame, more than 65536"},
    };
    for (const Case& c : cases) {
        const WholeRecording recording = SampleRecording("canyon", EmptyStart(), c.Frames, ReplayEnd{0, 1, 2, 3, 4});
        std::ostringstream report;
        ASSERT_TRUE(WriteWhole((dir / c.Name).string(), recording, report, paused));
        const std::string bytes = ReadBytes(dir / c.Name);
        const std::size_t kept = FramesInBlocks(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), bytes.size());
        EXPECT_EQ(kept, c.Bad) << c.Name;
        EXPECT_EQ(report.str(), Stopped(dir / c.Name, c.Reason, c.Bad)) << c.Name;
        ExpectCutAfter(dir / c.Name, recording, c.Bad);
    }
}

// A start the format refuses makes no file at all, nor does a disk too full
// for the opening records, nor a start state that cannot be compressed: one
// line each says why. Packing that fails later keeps the blocks written.
TEST(ReplayWriter, NoFileWhenTheOpeningCannotBeRecorded)
{
    const fs::path dir = MakeTempDir("replay-no-file");
    ReplayStart badStart = EmptyStart({{10, 2}});
    badStart.Blocks[99] = 7;
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        EXPECT_FALSE(writer.Open((dir / "bad.replay").string(), SampleHeader(), badStart));
    }
    {
        ReplayWriter writer(report);
        const FileSizeLimit limit(100);
        EXPECT_FALSE(writer.Open((dir / "full.replay").string(), SampleHeader(), MapStart("ice")));
    }
    {
        FailFrom = 0;
        Packed = 0;
        SetReplayCompressForTests(FailingCompress);
        ReplayWriter writer(report);
        EXPECT_FALSE(writer.Open((dir / "unpacked.replay").string(), SampleHeader(), MapStart("ice")));
        for (const ReplayFrame& frame : SampleFrames(100))
            writer.AddFrame(frame, false);
        writer.Finish(ReplayEnd{});
        SetReplayCompressForTests(nullptr);
    }
    EXPECT_EQ(report.str(), "Replay \"" + (dir / "bad.replay").string() + "\" not recorded: a block value of 7\n"
                            "Replay \"" + (dir / "full.replay").string() + "\" not recorded: File too large\n"
                            "Replay \"" + (dir / "unpacked.replay").string() +
                                "\" not recorded: the start state could not be compressed\n");
    EXPECT_TRUE(fs::is_empty(dir));

    // The start and two blocks packed, the third not.
    const fs::path path = dir / "later.replay";
    const WholeRecording recording = SampleRecording("island", MapStart("island"), SampleFrames(300), ReplayEnd{});
    report.str("");
    FailFrom = 3;
    Packed = 0;
    SetReplayCompressForTests(FailingCompress);
    const bool opened = WriteWhole(path.string(), recording, report, SamplePaused(300));
    SetReplayCompressForTests(nullptr);
    ASSERT_TRUE(opened);
    const std::string bytes = ReadBytes(path);
    const std::size_t kept = FramesInBlocks(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), bytes.size());
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(report.str(), Stopped(path, "a frame block could not be compressed", kept));
    ExpectCutAfter(path, recording, kept);
}

// A disk that fills up in the middle of a block: what part of the block went
// out is cut off again, so the file ends after the last whole block, a reader
// finds no half block, and the line says how many frames the file keeps.
TEST(ReplayWriter, AFullDiskKeepsTheWholeBlocksAndSaysHowMany)
{
    const fs::path dir = MakeTempDir("replay-full");
    const WholeRecording recording = SampleRecording("canyon", MapStart("canyon"), SampleFrames(400), ReplayEnd{});
    const std::vector<bool> paused = SamplePaused(400);
    const std::vector<std::uint8_t> whole = WrittenBytes(recording, paused);
    const std::vector<RecordSpan> spans = RecordSpans(whole);
    ASSERT_GE(spans.size(), 5u);
    const RecordSpan& second = spans[3];  // the second frame block
    const std::size_t kept = second.FirstFrame;
    ASSERT_GT(kept, 0u);

    const fs::path path = dir / "full.replay";
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        ASSERT_TRUE(writer.Open(path.string(), recording.Header, recording.Start));
        const FileSizeLimit limit(second.At + second.Length / 2);
        for (std::size_t i = 0; i < recording.Frames.size(); ++i)
            writer.AddFrame(recording.Frames[i], paused[i]);
        writer.Finish(ReplayEnd{});
        EXPECT_EQ(fs::file_size(path), second.At);
    }
    EXPECT_EQ(report.str(), Stopped(path, "File too large", kept));
    ExpectCutAfter(path, recording, kept);
}

// A read-only disk, made real with a tmpfs remounted read-only in a mount
// namespace of a child process (root is not stopped by permissions): the
// folder is there, the file cannot be made.
TEST(ReplayWriter, AReadOnlyFolderSaysOneLine)
{
    const fs::path mountPoint = MakeTempDir("replay-readonly");
    const int status = InPrivateMounts([&mountPoint] {
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
            return NotPermitted;
        std::string why;
        const std::string folder = mountPoint.string() + "/brimolund/replays";
        if (!MakeReplayFolder(folder, why))
            return 2;
        if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return 3;
        ::setenv("XDG_STATE_HOME", mountPoint.c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        ReplayHeader header = SampleHeader("island");
        header.StartTime = SampleTime();
        std::ostringstream report;
        ReplayWriter writer(report);
        const std::string said =
            RecordMatch(writer, report, [&] { return writer.OpenInReplayFolder(header, EmptyStart()); });
        const std::string line = "Replay \"" + folder + "/2026-12-17T11-30-05-island.replay\" not recorded: "
                                 "Read-only file system\n";
        if (said != line) {
            std::fprintf(stderr, "said: %s", said.c_str());
            return 4;
        }
        return 0;
    });
    if (status == NotPermitted)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_empty(mountPoint)) << "the mount was private to the child";
}

// A writer with a small bound: once NearlyFull says the next frame might not
// fit, the recording ends there with ReplayFull and reads whole; up to then
// even the largest frame the format allows, added last, still fits.
TEST(ReplayWriter, ARecordingEndsCleanlyAtItsBound)
{
    const fs::path dir = MakeTempDir("replay-bound");
    const ReplayStart start = EmptyStart({{3, 1}});
    const std::vector<ReplayFrame> frames = SampleFrames(4000, 9);
    const std::vector<bool> paused = SamplePaused(4000);
    const std::size_t opening = WrittenBytes(SampleRecording("ice", start, {}, std::nullopt)).size();
    const std::size_t bound = opening + (ReplayBlockBytes + 16000);

    // Frames until the writer is nearly full.
    const fs::path path = dir / "full.replay";
    std::size_t added = 0;
    std::ostringstream report;
    {
        ReplayWriter writer(report, bound);
        ASSERT_TRUE(writer.Open(path.string(), SampleHeader("ice"), start));
        while (added < frames.size() && !writer.NearlyFull()) {
            writer.AddFrame(frames[added], paused[added]);
            ++added;
        }
        ASSERT_LT(added, frames.size()) << "never nearly full";
        EXPECT_GT(added, 100u);
        writer.Finish(ReplayEnd{0, ReplayFull, 5000, 6, 7});
    }
    EXPECT_EQ(report.str(), "");
    EXPECT_LE(fs::file_size(path), bound);
    KeepAsFuzzSeed("full.replay", path);
    const WholeRecording read = ReadWholeFile(path.string());
    ASSERT_EQ(read.Outcome, ReplayOutcome::Whole) << read.Line;
    ExpectSameRecording(SampleRecording("ice", start, std::vector<ReplayFrame>(frames.begin(), frames.begin() + added),
                                        ReplayEnd{0, ReplayFull, 5000, 6, 7}),
                        read);

    // The frames before it became full, then the largest frame there is:
    // every event and rand() value the format takes, of bytes that do not
    // pack, people in every place with pointers far off.
    std::mt19937 random(4);
    ReplayFrame largest;
    largest.FrameSeconds = 1.0e-45f;
    largest.Humans = ReplayAllSeats;
    for (ReplayInput& input : largest.Inputs)
        input = ReplayInput{ReplayAllKeys, ReplayAllButtons, -2147483647 - 1, 2147483647};
    for (std::size_t i = 0; i < MaxReplayEventsPerFrame; ++i)
        largest.Events.push_back(ReplayEvent{ReplayResized, static_cast<std::int32_t>(random())});
    for (std::size_t i = 0; i < MaxReplayRandomsPerFrame; ++i)
        largest.Randoms.push_back(static_cast<std::int32_t>(random() & 0x7fffffff));
    largest.StateDigest = random();
    largest.WorldDigest = random();
    const fs::path last = dir / "last.replay";
    {
        ReplayWriter writer(report, bound);
        ASSERT_TRUE(writer.Open(last.string(), SampleHeader("ice"), start));
        for (std::size_t i = 0; i + 1 < added; ++i)
            writer.AddFrame(frames[i], paused[i]);
        ASSERT_FALSE(writer.NearlyFull());
        writer.AddFrame(largest, false);
        EXPECT_TRUE(writer.NearlyFull());
        writer.Finish(ReplayEnd{0, ReplayFull, 0, 0, 0});
    }
    EXPECT_EQ(report.str(), "");
    EXPECT_LE(fs::file_size(last), bound);
    const WholeRecording readLast = ReadWholeFile(last.string());
    ASSERT_EQ(readLast.Outcome, ReplayOutcome::Whole) << readLast.Line;
    ASSERT_EQ(readLast.Frames.size(), added);
    EXPECT_TRUE(SameFrame(readLast.Frames.back(), largest));
}
