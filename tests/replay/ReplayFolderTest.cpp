// The replay folder: where recordings go and what they are called, and what
// pruning keeps: the newest by the time they were written, long and short
// matches each their own share, never the recording just started, one
// another copy of the game is writing, or anything that is not a recording.
#include "ReplaySamples.h"
#include "replay/FrameCoding.h"
#include "replay/ReplayFolder.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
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

// Sets the time a file (or a link itself) was last written.
void Written(const fs::path& path, std::time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The name of recording `number` (2 and on) of one moment on Ice.
std::string Named(int number) { return "2026-11-01T08-00-00-ice-" + std::to_string(number) + ".replay"; }

// A recording made by the writer: one frame, and an end record saying
// `playMilliseconds` of play, or none when the match was cut by a crash.
void MakeRecording(const fs::path& path, std::optional<std::uint32_t> playMilliseconds)
{
    std::optional<ReplayEnd> end;
    if (playMilliseconds)
        end = ReplayEnd{0, ReplayClosed, *playMilliseconds, 0, 0};
    ReplayFrame frame;
    frame.FrameSeconds = 0.01f;
    std::ostringstream report;
    ASSERT_TRUE(WriteWhole(path.string(), SampleRecording("ice", EmptyStart(), {frame}, end), report));
    ASSERT_EQ(report.str(), "");
}

// Frames of a match as its writer is given them, and whether the match was
// paused in each.
struct Match {
    std::vector<ReplayFrame> Frames;
    std::vector<bool> Paused;

    Match Then(const Match& more) const
    {
        Match both = *this;
        both.Frames.insert(both.Frames.end(), more.Frames.begin(), more.Frames.end());
        both.Paused.insert(both.Paused.end(), more.Paused.begin(), more.Paused.end());
        return both;
    }
    void Add(const ReplayFrame& frame, bool paused)
    {
        Frames.push_back(frame);
        Paused.push_back(paused);
    }
    // The play of the frames the file at `path` holds in its blocks, paused
    // frames not counted, added up as the recorder adds it up.
    double PlayInBlocks(const fs::path& path) const
    {
        const std::string bytes = ReadBytes(path);
        std::size_t kept = 0;
        for (const RecordSpan& span : RecordSpans(std::vector<std::uint8_t>(bytes.begin(), bytes.end())))
            if (span.Kind == FramesRecord && span.End() <= bytes.size())
                kept = span.FirstFrame + span.Frames;
        double play = 0.0;
        for (std::size_t i = 0; i < kept && i < Frames.size(); ++i)
            if (!Paused[i])
                play += static_cast<double>(Frames[i].FrameSeconds);
        return play;
    }
};

// A frame of 1/60 s, whole microseconds.
ReplayFrame Sixtieth(std::vector<ReplayEvent> events = {})
{
    ReplayFrame frame;
    frame.FrameSeconds = static_cast<float>(16667 / 1.0e6);
    frame.Events = std::move(events);
    return frame;
}

// `seconds` of play at 60 frames a second.
Match Played(int seconds)
{
    Match match;
    for (int i = 0; i < 60 * seconds; ++i)
        match.Add(Sixtieth(), false);
    return match;
}

// A press of `key` that pauses, `seconds` of pause (a run), the press that
// resumes.
Match PausedBy(std::int32_t key, int seconds)
{
    Match match;
    match.Add(Sixtieth({{ReplayKeyPressed, key}}), true);
    for (int i = 0; i < 60 * seconds; ++i)
        match.Add(Sixtieth(), true);
    match.Add(Sixtieth({{ReplayKeyPressed, key}}), false);
    return match;
}

// The focus lost, `seconds` away (paused), and P on coming back.
Match AwayFor(int seconds)
{
    Match match;
    match.Add(Sixtieth({{ReplayLostFocus, 0}}), true);
    for (int i = 0; i < 60 * seconds; ++i)
        match.Add(Sixtieth(), true);
    match.Add(Sixtieth({{ReplayGainedFocus, 0}}), true);
    match.Add(Sixtieth({{ReplayKeyPressed, ReplayKeyP}}), false);
    return match;
}

// A frame in which the focus went and came back (a window manager's grab):
// no pause.
Match AwayAndBack()
{
    Match match;
    match.Add(Sixtieth({{ReplayLostFocus, 0}, {ReplayGainedFocus, 0}}), false);
    return match;
}

// The recording of a match killed after these frames: what its file held at
// the kill (the blocks written; the frames gathered since are lost).
// `scratch` is where the writer writes.
void MakeKilledRecording(const fs::path& path, const fs::path& scratch, const Match& match)
{
    const fs::path writing = scratch / "writing.replay";
    fs::remove(writing);
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        ASSERT_TRUE(writer.Open(writing.string(), SampleHeader("ice"), EmptyStart()));
        for (std::size_t i = 0; i < match.Frames.size(); ++i)
            writer.AddFrame(match.Frames[i], match.Paused[i]);
        fs::copy_file(writing, path);
    }
    fs::remove(writing);
    ASSERT_EQ(report.str(), "");
}

// A frame block of `count` frames like `frame`, one entry each, starting at
// frame `first`.
std::vector<std::uint8_t> SameFrames(std::uint32_t first, std::uint32_t count, const ReplayFrame& frame)
{
    FrameContext context;
    FrameStreams entries;
    for (std::uint32_t i = 0; i < count; ++i)
        EncodeFrameEntry(frame, context, entries);
    return EncodeFrames(first, count, entries.Joined());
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
        {"2026-12-17T11-30-05-canyon-999999999.replay", true},
        {"2026-12-17T11-30-05-canyon-1000000000.replay", false},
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
        writer.Finish(ReplayEnd{0, 0, 0, 0, 0});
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
    EXPECT_EQ(ReadWholeFile((folder / "2026-12-17T11-30-05-canyon.replay").string()).Outcome, ReplayOutcome::Whole);
    EXPECT_EQ(report.str(), "");
}

// Of many recordings the 20 written last stay, whatever their names say (here
// the newest have the earliest names); nothing else in the folder is
// touched: not a link named like an old recording (nor what it points to),
// not a folder so named, not other files, however old.
TEST(ReplayFolder, PruningKeepsTheNewestTwentyByTimeWrittenAndTouchesNothingElse)
{
    const fs::path dir = MakeTempDir("replay-prune");
    const fs::path folder = dir / "replays";
    fs::create_directory(folder);
    const std::time_t now = 1800000000;
    // Names in the order of their numbers, written in the reverse order.
    std::vector<std::string> newestFirst;
    for (int number = 2; number <= 28; ++number) {
        const std::string name = Named(number);
        WriteBytes(folder / name, "recording");
        Written(folder / name, now - 1000 + number);
        newestFirst.insert(newestFirst.begin(), name);
    }
    const fs::path outside = dir / "precious.txt";
    WriteBytes(outside, "not a recording");
    Written(outside, 1000);
    const std::set<std::string> others = {
        "2026-01-01T00-00-00-ice.replay",  // a link
        "2026-01-01T00-00-01-ice.replay",  // a folder
        "2026-01-01T00-00-02-Ice.replay", "notes.txt", "2026-01-01T00-00-03-ice.replay.part",
    };
    fs::create_symlink(outside, folder / "2026-01-01T00-00-00-ice.replay");
    fs::create_directory(folder / "2026-01-01T00-00-01-ice.replay");
    for (const char* name : {"2026-01-01T00-00-02-Ice.replay", "notes.txt", "2026-01-01T00-00-03-ice.replay.part"})
        WriteBytes(folder / name, "other");
    for (const std::string& name : others)
        Written(folder / name, 1000);

    std::ostringstream report;
    PruneReplays(folder.string(), KeptReplays, "", report, now);
    std::set<std::string> expected(newestFirst.begin(), newestFirst.begin() + 20);
    expected.insert(others.begin(), others.end());
    EXPECT_EQ(Entries(folder), expected);
    EXPECT_EQ(ReadBytes(outside), "not a recording");
    EXPECT_EQ(report.str(), "");

    // Pruning a folder of fewer removes nothing; a folder that is not there
    // says so in one line.
    PruneReplays(folder.string(), 30, "", report, now);
    EXPECT_EQ(Entries(folder), expected);
    PruneReplays((dir / "none").string(), 20, "", report, now);
    EXPECT_EQ(report.str(), "Replays in \"" + (dir / "none").string() + "\" not pruned: No such file or directory\n");
}

// A clock set back (or a time zone changed, or the autumn hour repeated):
// recordings written "later than now" count as older than any written since,
// so that the matches played since are kept, the newest of the others too,
// and the recording just started is never removed, however old it looks.
TEST(ReplayFolder, AClockSetBackNeverCostsTheMatchesPlayedSince)
{
    const fs::path folder = MakeTempDir("replay-clock-back");
    const std::time_t now = 1800000000;
    std::vector<std::string> future;
    for (int number = 2; number <= 23; ++number) {  // written a day ahead of now
        WriteBytes(folder / Named(number), "recording");
        Written(folder / Named(number), now + 86400 + number);
        future.push_back(Named(number));
    }
    std::vector<std::string> since;
    for (int number = 30; number <= 32; ++number) {  // written since the clock went back
        WriteBytes(folder / Named(number), "recording");
        Written(folder / Named(number), now - 100 + number);
        since.push_back(Named(number));
    }
    const std::string own = Named(40);
    WriteBytes(folder / own, "recording");
    Written(folder / own, now + 86400 + 1);  // the oldest of all

    std::ostringstream report;
    PruneReplays(folder.string(), KeptReplays, own, report, now);
    std::set<std::string> expected(since.begin(), since.end());
    expected.insert(own);
    expected.insert(future.end() - 17, future.end());  // the 17 written last of the 22 ahead
    EXPECT_EQ(Entries(folder), expected);
    EXPECT_EQ(report.str(), "");
}

// A recording that another writer holds (a second copy of the game recording
// its match, or a lock taken by hand) is never removed, however old; the
// writer opening a recording in the folder keeps its own, even among twenty
// five that sort and date after it.
TEST(ReplayFolder, RecordingsBeingWrittenAreNeverPruned)
{
    const UtcZone utc;
    const fs::path state = MakeTempDir("replay-locked");
    const ScopedEnv stateVariable("XDG_STATE_HOME", state.c_str());
    const fs::path folder = state / "brimolund/replays";
    fs::create_directories(folder);
    const std::time_t now = std::time(nullptr);
    for (int number = 2; number <= 26; ++number) {
        MakeRecording(folder / Named(number), 60000);
        Written(folder / Named(number), now + 3600 + number);  // later than the writer's start
    }
    // The two oldest held: one by hand, one by a writer still recording.
    const int held = ::open((folder / Named(2)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::ostringstream report;
    ReplayWriter other(report);
    ASSERT_TRUE(other.Open((folder / Named(50)).string(), SampleHeader("ice"), EmptyStart()));
    Written(folder / Named(50), now + 3600 + 1);

    ReplayWriter writer(report);
    ReplayHeader header = SampleHeader("canyon");
    header.StartTime = SampleTime();  // its name sorts before every other
    ASSERT_TRUE(writer.OpenInReplayFolder(header, EmptyStart()));
    const std::set<std::string> left = Entries(folder);
    ::close(held);
    EXPECT_TRUE(left.count("2026-12-17T11-30-05-canyon.replay")) << "the writer's own";
    EXPECT_TRUE(left.count(Named(2))) << "held by hand";
    EXPECT_TRUE(left.count(Named(50))) << "held by another writer";
    std::set<std::string> expected = {"2026-12-17T11-30-05-canyon.replay", Named(2), Named(50)};
    for (int number = 7; number <= 26; ++number)
        expected.insert(Named(number));
    EXPECT_EQ(left, expected);
    EXPECT_EQ(report.str(), "");
}

// Matches of at least 10 s of play and shorter ones keep their newest 20
// each, by what the writer put in their end records, or, for a recording cut
// by a crash, by the play its frames hold. Quick starts and quits never push
// a real match out.
TEST(ReplayFolder, LongAndShortMatchesEachKeepTheirNewestTwenty)
{
    const fs::path folder = MakeTempDir("replay-long-short");
    const fs::path scratch = MakeTempDir("replay-long-short-writing");
    const std::time_t now = 1800000000;
    std::vector<std::string> longOnes;
    std::vector<std::string> shortOnes;
    // Newest first: a short one, a long one, now and then a cut one.
    for (int i = 0; i < 50; ++i) {
        const std::string name = Named(2 + i);
        const bool cut = i % 10 == 3 || i % 10 == 6;
        const bool isShort = i % 2 == 0;
        if (cut)
            MakeKilledRecording(folder / name, scratch, Played(isShort ? 9 : 11));
        else
            MakeRecording(folder / name, isShort ? 9999 : 10000);
        Written(folder / name, now - 10 * i);
        (isShort ? shortOnes : longOnes).push_back(name);
    }
    ASSERT_GT(shortOnes.size(), 20u);
    ASSERT_GT(longOnes.size(), 20u);
    std::ostringstream report;
    PruneReplays(folder.string(), KeptReplays, "", report, now);
    std::set<std::string> expected(shortOnes.begin(), shortOnes.begin() + 20);
    expected.insert(longOnes.begin(), longOnes.begin() + 20);
    EXPECT_EQ(Entries(folder), expected);
    EXPECT_EQ(report.str(), "");
}

// Forty recordings of whole matches, twenty of them long; then seven quick
// matches, each ended by a kill after a second of play. The seven count as
// the short matches they were: no long match is pruned for them, however
// new they are. A killed long match counts as long.
TEST(ReplayFolder, MatchesEndedByAKillCountByTheirPlay)
{
    const fs::path folder = MakeTempDir("replay-killed");
    const fs::path scratch = MakeTempDir("replay-killed-writing");
    const std::time_t now = 1800000000;
    std::set<std::string> expected;
    int number = 2;
    const auto add = [&](const std::function<void(const fs::path&)>& make, std::time_t when, bool kept) {
        const std::string name = Named(number++);
        make(folder / name);
        Written(folder / name, when);
        if (kept)
            expected.insert(name);
    };
    for (int i = 0; i < 20; ++i) {
        const auto play = static_cast<std::uint32_t>(43000 + 1000 * i);
        add([play](const fs::path& path) { MakeRecording(path, play); }, now - 1000 + i, i >= 1);
        add([](const fs::path& path) { MakeRecording(path, 3000); }, now - 2000 + i, i >= 7);
    }
    for (int i = 0; i < 7; ++i)
        add([&scratch](const fs::path& path) { MakeKilledRecording(path, scratch, Played(1)); }, now - 10 + i, true);
    add([&scratch](const fs::path& path) { MakeKilledRecording(path, scratch, Played(30)); }, now - 500, true);
    std::ostringstream report;
    PruneReplays(folder.string(), KeptReplays, "", report, now);
    // Long: the killed one and the newest 19 whole ones; short: the seven
    // killed and the newest 13 whole ones.
    EXPECT_EQ(Entries(folder), expected);
    EXPECT_EQ(report.str(), "");
}

// The play a recording holds: its end record's, read from its last bytes;
// for a recording cut by a kill (its gathered frames never written) or by a
// power loss (zeros where its last blocks were), its frames' durations added
// up, paused frames not counted (a pause by P, Space, Escape or a lost
// focus, long pauses as runs), up to what the caller needs to know; -1 for a
// file refused.
TEST(ReplayFolder, RecordedPlaySecondsCountWhatTheMatchPlayed)
{
    const fs::path dir = MakeTempDir("replay-play-seconds");
    const fs::path scratch = MakeTempDir("replay-play-seconds-writing");
    const auto seconds = [&dir](const std::string& name, double enough = 1e9) {
        const int file = ::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC);
        const double value = RecordedPlaySeconds(file, enough);
        ::close(file);
        return value;
    };
    MakeRecording(dir / "long.replay", 754321);
    EXPECT_DOUBLE_EQ(seconds("long.replay"), 754.321);
    WriteBytes(dir / "short.replay", "BRIMRPLY");
    EXPECT_EQ(seconds("short.replay"), -1.0);
    std::string bytes = ReadBytes(dir / "long.replay");
    bytes[bytes.size() - 10] ^= 1;  // a digest changed: the end's checksum fails, and the file is refused
    WriteBytes(dir / "damaged.replay", bytes);
    EXPECT_EQ(seconds("damaged.replay"), -1.0);

    // Killed matches: the blocks written, a second of play each.
    struct Case {
        const char* Name;
        Match Frames;
        double Play;
    } cases[] = {
        {"a second", Played(1), 1.0},
        {"43 seconds", Played(43), 43.0},
        {"paused by P for a minute", Played(5).Then(PausedBy(ReplayKeyP, 60)).Then(Played(4)), 9.0},
        {"paused by Space and by Escape", Played(2).Then(PausedBy(ReplayKeySpace, 3)).Then(PausedBy(ReplayKeyEscape, 3)).Then(Played(3)), 5.0},
        {"paused by a lost focus", Played(3).Then(AwayFor(100)).Then(Played(3)), 6.0},
        {"a focus lost and won back in one frame", Played(3).Then(AwayAndBack()).Then(Played(3)), 6.0 + 1.0 / 60.0},
    };
    for (const Case& c : cases) {
        MakeKilledRecording(dir / "killed.replay", scratch, c.Frames);
        // Within a frame of the blocks' play (the last block's frames may
        // be lost with the kill).
        EXPECT_NEAR(seconds("killed.replay"), c.Play, 1.01) << c.Name;
        EXPECT_NEAR(seconds("killed.replay"), c.Frames.PlayInBlocks(dir / "killed.replay"), 1e-6) << c.Name;
        fs::remove(dir / "killed.replay");
    }
    // Counted only as far as asked: at least that much.
    MakeKilledRecording(dir / "killed.replay", scratch, Played(43));
    const double enough = seconds("killed.replay", LongMatchSeconds);
    EXPECT_GE(enough, LongMatchSeconds);
    EXPECT_LT(enough, LongMatchSeconds + 1.0);
    // A power loss: zeros where the last blocks were.
    bytes = ReadBytes(dir / "killed.replay");
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    const std::vector<RecordSpan> spans = RecordSpans(data);
    ASSERT_GE(spans.size(), 20u);
    std::fill(bytes.begin() + static_cast<long>(spans[14].At), bytes.end(), '\0');
    WriteBytes(dir / "zeros.replay", bytes);
    EXPECT_NEAR(seconds("zeros.replay"), spans[14].FirstFrame * static_cast<double>(Sixtieth().FrameSeconds), 1e-6)
        << "twelve blocks before the zeros";
}

// A hostile recording without an end record costs pruning little: a run of
// billions of frames is counted whole; billions of tiny frames, thousands of
// blocks or blocks that unpack to megabytes are given up on within the
// bounds (-1: counted as long, kept). Without the bounds each would take
// minutes.
TEST(ReplayFolder, HostileCutRecordingsAreCountedWithinBounds)
{
    const fs::path dir = MakeTempDir("replay-play-hostile");
    ReplayFrame play;
    play.FrameSeconds = 0.5f;
    play.StateDigest = 1;
    ReplayFrame nothing;  // a frame of no time
    // A run of frames in play after one frame: counted whole.
    std::vector<std::uint8_t> run;
    {
        FrameContext context;
        FrameStreams entries;
        EncodeFrameEntry(play, context, entries);
        EncodeRunEntry(0xfffffffeu, 0xfffffffeull * 1000, entries);
        run = EncodeFrames(0, 0xffffffffu, entries.Joined());
    }
    // Frames of no time, MostFramesCounted and more, in blocks of the most a
    // block unpacks to.
    std::vector<std::vector<std::uint8_t>> tinyFrames;
    for (std::uint32_t first = 0; first <= MostFramesCounted;) {
        const std::uint32_t count = 100000;
        tinyFrames.push_back(SameFrames(first, count, nothing));
        first += count;
    }
    // A block for every frame, more than MostBlocksCounted.
    std::vector<std::vector<std::uint8_t>> manyBlocks;
    for (std::uint32_t first = 0; first <= MostBlocksCounted; ++first)
        manyBlocks.push_back(SameFrames(first, 1, nothing));
    // Frames of 1024 values of rand() each: 4 MB unpacked in a block of 800
    // frames.
    std::vector<std::vector<std::uint8_t>> bigBlocks;
    {
        ReplayFrame drawing = nothing;
        drawing.Randoms.assign(MaxReplayRandomsPerFrame, ReplayRandomMax);
        bigBlocks.push_back(SameFrames(0, 800, drawing));
    }
    struct Case {
        const char* Name;
        std::vector<std::vector<std::uint8_t>> Blocks;
        double Play;
    } cases[] = {
        {"a run of 4294967294 frames in play", {run}, 0.5 + 0xfffffffeull * 1000 / 1.0e6},
        {"frames of no time", tinyFrames, -1.0},
        {"a block a frame", manyBlocks, -1.0},
        {"blocks of megabytes", bigBlocks, -1.0},
    };
    for (const Case& c : cases) {
        ReplayPieces pieces = PiecesOf(WrittenBytes(SampleRecording("ice", EmptyStart(), {}, std::nullopt)));
        pieces.Blocks = c.Blocks;
        const std::vector<std::uint8_t> bytes = Assemble(pieces);
        ASSERT_LE(bytes.size(), MaxReplayFileBytes) << c.Name;
        WriteBytes(dir / "hostile.replay", std::string(bytes.begin(), bytes.end()));
        const int file = ::open((dir / "hostile.replay").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_DOUBLE_EQ(RecordedPlaySeconds(file, 1e12), c.Play) << c.Name;
        ::close(file);
    }
}
