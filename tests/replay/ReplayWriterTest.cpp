// The writer and the replay folder: where recordings go and what they are
// called, what is kept, and failures that say one line and leave the game
// going.
#include "ReplaySamples.h"
#include "replay/ReplayFolder.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned ModeOf(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// 11:30:05 on 17 Dec 2026, in UTC.
std::time_t SampleTime()
{
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 17;
    moment.tm_hour = 11;
    moment.tm_min = 30;
    moment.tm_sec = 5;
    return ::timegm(&moment);
}

// The local time zone is UTC while alive.
class UtcZone {
public:
    UtcZone() { ::tzset(); }
    ~UtcZone() { ::tzset(); }

private:
    ScopedEnv Zone{"TZ", "UTC"};
};

// A writer told to record and then fed a match: what it said on its report
// ("opened" first when `open` succeeded).
std::string RecordMatch(ReplayWriter& writer, std::ostringstream& report, const std::function<bool()>& open)
{
    const bool opened = open();
    for (const ReplayFrame& frame : SampleFrames(200))
        writer.AddFrame(frame);
    writer.Finish(0, 7);
    return opened ? "opened\n" + report.str() : report.str();
}

}  // namespace

// XDG_STATE_HOME when it is an absolute path, else HOME's .local/state; with
// neither, no folder and a reason.
TEST(ReplayFolder, ComesFromXdgStateHomeElseHome)
{
    struct Case {
        const char* State;
        const char* Home;
        std::string Folder;
    } cases[] = {
        {"/var/state", "/home/ann", "/var/state/brimolund/replays"},
        {"", "/home/ann", "/home/ann/.local/state/brimolund/replays"},
        {"relative/state", "/home/ann", "/home/ann/.local/state/brimolund/replays"},
        {nullptr, "/home/ann", "/home/ann/.local/state/brimolund/replays"},
        {"/var/state", nullptr, "/var/state/brimolund/replays"},
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"state", "home", ""},
    };
    for (const Case& c : cases) {
        const ScopedEnv state("XDG_STATE_HOME", c.State);
        const ScopedEnv home("HOME", c.Home);
        std::string why;
        EXPECT_EQ(ReplayFolderPath(why), c.Folder) << (c.State ? c.State : "(unset)") << ", " << (c.Home ? c.Home : "(unset)");
        EXPECT_EQ(why.empty(), !c.Folder.empty());
    }
}

TEST(ReplayFolder, NamesCarryTheLocalStartTimeTheMapAndANumber)
{
    const UtcZone utc;
    EXPECT_EQ(ReplayFileName(SampleTime(), "canyon", 1), "2026-12-17T11-30-05-canyon.replay");
    EXPECT_EQ(ReplayFileName(SampleTime(), "island", 2), "2026-12-17T11-30-05-island-2.replay");
    EXPECT_EQ(ReplayFileName(SampleTime() + 86400 * 20, "ice", 13), "2027-01-06T11-30-05-ice-13.replay");
    const struct {
        const char* Name;
        bool Taken;
    } names[] = {
        {"2026-12-17T11-30-05-canyon.replay", true},
        {"2026-12-17T11-30-05-canyon-2.replay", true},
        {"2026-12-17T11-30-05-abcdefghijklmnopqrstuvwxyzabcdef-99.replay", true},
        {"2026-12-17T11-30-05-Canyon.replay", false},
        {"2026-12-17T11-30-05-canyon-1.replay", false},
        {"2026-12-17T11-30-05-canyon-02.replay", false},
        {"2026-12-17T11-30-05-canyon-.replay", false},
        {"2026-12-17T11-30-05-.replay", false},
        {"2026-12-17T11-30-05-abcdefghijklmnopqrstuvwxyzabcdefg.replay", false},
        {"2026-12-17T11-30-05-can5yon.replay", false},
        {"2026-12-17 11-30-05-canyon.replay", false},
        {"2026-12-17T11:30:05-canyon.replay", false},
        {"2026-12-17T11-30-05-canyon.replay.tmp", false},
        {"2026-12-17T11-30-05-canyon.replays", false},
        {"x2026-12-17T11-30-05-canyon.replay", false},
        {".replay", false},
        {"", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(IsReplayFileName(n.Name), n.Taken) << n.Name;
}

// The folder and whatever above it is missing are made with mode 0700; what
// exists keeps its mode. A name taken, by a file or a planted link, gives
// the next number, and the link is left as it is.
TEST(ReplayFolder, IsMadeAsNeededAndTakenNamesGetTheNextNumber)
{
    const UtcZone utc;
    const fs::path home = MakeTempDir("replay-home");
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    const ScopedEnv state("XDG_STATE_HOME", nullptr);
    const ScopedEnv homeVariable("HOME", home.c_str());
    const mode_t previousMask = ::umask(022);
    const fs::path folder = home / ".local/state/brimolund/replays";
    ReplayHeader header = SampleHeader("canyon");
    header.StartTime = SampleTime();
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        EXPECT_TRUE(writer.OpenInReplayFolder(header, MapStart("canyon")));
        EXPECT_EQ(writer.Path(), (folder / "2026-12-17T11-30-05-canyon.replay").string());
        writer.Finish(0, 1);
    }
    ::umask(previousMask);
    EXPECT_EQ(ModeOf(home), 0755u);
    for (const fs::path& made : {home / ".local", home / ".local/state", home / ".local/state/brimolund", folder})
        EXPECT_EQ(ModeOf(made), 0700u) << made;
    EXPECT_EQ(ModeOf(folder / "2026-12-17T11-30-05-canyon.replay"), 0600u);

    const fs::path outside = home / "outside.txt";
    WriteBytes(outside, "keep me");
    fs::create_symlink(outside, folder / "2026-12-17T11-30-05-canyon-2.replay");
    WriteBytes(folder / "2026-12-17T11-30-05-canyon-3.replay", "someone else's");
    {
        ReplayWriter writer(report);
        EXPECT_TRUE(writer.OpenInReplayFolder(header, MapStart("canyon")));
        EXPECT_EQ(writer.Path(), (folder / "2026-12-17T11-30-05-canyon-4.replay").string());
    }
    EXPECT_EQ(ReadBytes(outside), "keep me");
    EXPECT_TRUE(fs::is_symlink(folder / "2026-12-17T11-30-05-canyon-2.replay"));
    EXPECT_EQ(ReadBytes(folder / "2026-12-17T11-30-05-canyon-3.replay"), "someone else's");
    EXPECT_EQ(ReadReplay(folder / "2026-12-17T11-30-05-canyon.replay").Outcome, ReplayOutcome::Whole);
    EXPECT_EQ(report.str(), "");
}

// Of many recordings the 20 newest stay; nothing else in the folder is
// touched: not a link named like an old recording (nor what it points to),
// not a folder so named, not other files.
TEST(ReplayFolder, PruningKeepsTheNewestTwentyAndTouchesNothingElse)
{
    const fs::path dir = MakeTempDir("replay-prune");
    const fs::path folder = dir / "replays";
    fs::create_directory(folder);
    std::vector<std::string> recordings;
    for (int day = 1; day <= 9; ++day)
        for (const char* rest : {"T08-00-00-canyon", "T08-00-00-canyon-2", "T08-00-00-canyon-10"})
            recordings.push_back("2026-11-0" + std::to_string(day) + rest + ".replay");
    // Oldest first: by day, then by number (10 after 2).
    for (const std::string& name : recordings)
        WriteBytes(folder / name, "recording");
    const fs::path outside = dir / "precious.txt";
    WriteBytes(outside, "not a recording");
    const std::set<std::string> others = {
        "2026-01-01T00-00-00-ice.replay",  // a link, older than every recording
        "2026-01-01T00-00-01-ice.replay",  // a folder
        "2026-01-01T00-00-02-Ice.replay", "notes.txt", "2026-01-01T00-00-03-ice.replay.part",
    };
    fs::create_symlink(outside, folder / "2026-01-01T00-00-00-ice.replay");
    fs::create_directory(folder / "2026-01-01T00-00-01-ice.replay");
    for (const char* name : {"2026-01-01T00-00-02-Ice.replay", "notes.txt", "2026-01-01T00-00-03-ice.replay.part"})
        WriteBytes(folder / name, "other");

    std::ostringstream report;
    PruneReplays(folder.string(), KeptReplays, report);
    std::set<std::string> expected(recordings.end() - 20, recordings.end());
    expected.insert(others.begin(), others.end());
    EXPECT_EQ(Entries(folder), expected);
    EXPECT_EQ(ReadBytes(outside), "not a recording");
    EXPECT_EQ(report.str(), "");

    // Pruning a folder of fewer removes nothing.
    PruneReplays(folder.string(), 30, report);
    EXPECT_EQ(Entries(folder), expected);
}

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

// Values outside the format's bounds are not recorded: the line names the
// frame, and the file reads as cut short at the last whole block.
TEST(ReplayWriter, AFrameOutOfBoundsEndsTheRecordingAtTheLastBlock)
{
    const fs::path dir = MakeTempDir("replay-bad-frame");
    std::vector<ReplayFrame> frames = SampleFrames(100);
    frames[70].FrameSeconds = -1.0f;
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        ASSERT_TRUE(writer.Open(dir / "x.replay", SampleHeader(), EmptyStart()));
        for (const ReplayFrame& frame : frames)
            writer.AddFrame(frame);
        writer.Finish(1, 2);
    }
    EXPECT_EQ(report.str(), "Replay \"" + (dir / "x.replay").string() +
                                "\" not recorded: frame 70: a frame time that is not a finite number of seconds\n");
    const ReplayReadResult result = ReadReplay(dir / "x.replay");
    EXPECT_EQ(result.Outcome, ReplayOutcome::CutShort);
    EXPECT_EQ(result.Recording.Frames.size(), 60u);
}

// A start the format refuses makes no file at all, and neither does a disk
// too full for the opening records: the line says why.
TEST(ReplayWriter, NoFileWhenTheOpeningCannotBeRecorded)
{
    const fs::path dir = MakeTempDir("replay-no-file");
    ReplayStart badStart = EmptyStart({{10, 2}});
    badStart.Blocks[99] = 7;
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        EXPECT_FALSE(writer.Open(dir / "bad.replay", SampleHeader(), badStart));
    }
    {
        ReplayWriter writer(report);
        const FileSizeLimit limit(100);
        EXPECT_FALSE(writer.Open(dir / "full.replay", SampleHeader(), MapStart("ice")));
    }
    EXPECT_EQ(report.str(), "Replay \"" + (dir / "bad.replay").string() + "\" not recorded: a block value of 7\n"
                            "Replay \"" + (dir / "full.replay").string() + "\" not recorded: File too large\n");
    EXPECT_TRUE(fs::is_empty(dir));
}

// A disk that fills up in the middle of a block: what part of the block went
// out is cut off again, so the file ends after the last whole block, and a
// reader finds no half block.
TEST(ReplayWriter, AFullDiskLeavesNoHalfBlock)
{
    const fs::path dir = MakeTempDir("replay-full");
    const fs::path path = dir / "full.replay";
    const std::vector<ReplayFrame> frames = SampleFrames(200);
    const std::size_t blockBytes = EncodeFrames(60, frames.data() + 60, 60).size() + RecordFrameBytes;
    std::ostringstream report;
    std::uintmax_t started = 0;
    {
        ReplayWriter writer(report);
        ASSERT_TRUE(writer.Open(path, SampleHeader(), MapStart("canyon")));
        started = fs::file_size(path);
        const std::uintmax_t firstBlock = started + EncodeFrames(0, frames.data(), 60).size() + RecordFrameBytes;
        const FileSizeLimit limit(firstBlock + blockBytes / 2);
        for (const ReplayFrame& frame : frames)
            writer.AddFrame(frame);
        writer.Finish(0, 1);
        EXPECT_EQ(fs::file_size(path), firstBlock);
    }
    EXPECT_EQ(report.str(), "Replay \"" + path.string() + "\" not recorded: File too large\n");
    const ReplayReadResult result = ReadReplay(path);
    EXPECT_EQ(result.Outcome, ReplayOutcome::CutShort);
    EXPECT_NE(result.Line.find("no end record after frame block 1; it holds 60 frames"), std::string::npos)
        << result.Line;
    ExpectSameRecording(ReplayRecording{SampleHeader(), MapStart("canyon"),
                                        std::vector<ReplayFrame>(frames.begin(), frames.begin() + 60), std::nullopt},
                        result.Recording);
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
