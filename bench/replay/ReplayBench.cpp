// Sizes, times and memory of the recordings, no display needed.
//  - For each map, the start state's size (and that of its blocks and tints
//    alone) and how long it takes to encode and read.
//  - A minute of a match recorded through the game's own recorder and frame
//    loop (no window), at 60, 144 and 1,000 frames a second, each frame's
//    duration jittered as a real clock's: played (a scripted player walking
//    a square, firing at a pointer that moves as a 125 Hz mouse reports it,
//    blasting when it may; the bots fight) and paused (P in the first
//    frame, the pointer still): kilobytes a minute. The match of a minute may
//    end sooner (a winner); the figure is scaled to a minute.
//  - Memory: the peak resident size of `brimolund --check-replay` (a child
//    process; its figure from wait4) on the played minute at 1,000 frames a
//    second, and on the largest file the writer makes (64 MiB of frames
//    written straight through the writer, which the check reads through
//    whole before it replays), beside the same process doing nothing but
//    `--version`, the reference.
//  - The time pruning a folder of 41 recordings takes (the game prunes as a
//    match starts): whole ones (their end records read), ones cut by a kill
//    after a minute of play (counted until they are known to be long),
//    killed after 5 s of play (counted whole), and crafted cut files of two
//    million frames of no time (given up on at the bound).
//  - The times of a world digest and of a frame's state digest.
// Run from anywhere: the levels are read from the source tree.
// Usage: bench_replay [path of the game, default the build's]
#include "bench/BenchSupport.h"
#include "combat/Bullet.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"
#include "match/MatchRecorder.h"
#include "platform/GameRandom.h"
#include "platform/SharedObjects.h"
#include "replay/ReplayFolder.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "replay/ReplayWriter.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"
#include "world/DerivedMaps.h"
#include "world/WorldGrids.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class Work>
double MedianMilliseconds(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PrepareMap(const NamedMap& map)
{
    const fs::path previous = fs::current_path();
    fs::current_path(std::string(BRIMOLUND_SOURCE_DIR) + "/data");
    GameRandom.State = SeededRandomState(1);
    ClearBullets();
    ApplyRecipe(*map.Recipe);
    fs::current_path(previous);
}

std::size_t StartBytes(const ReplayStart& start)
{
    std::vector<std::uint8_t> record;
    AppendRecord(record, StartRecord, EncodeStart(start));
    return record.size();
}

void StartFigures(const NamedMap& map)
{
    PrepareMap(map);
    ReplayStart start;
    CaptureWorldStart(start);
    const std::size_t whole = StartBytes(start);
    // The blocks alone (every tint exactly its slot's base), and the tints'
    // share the difference.
    ReplayStart flat = start;
    for (std::size_t cell = 0; cell < flat.Tints.size(); ++cell)
        flat.Tints[cell] = Tint{0.5f, 0.5f, 0.5f};
    const std::size_t blocks = StartBytes(flat);
    std::size_t solid = 0;
    for (const std::int32_t block : start.Blocks)
        solid += block != 0;
    std::vector<std::uint8_t> payload;
    const double encode = MedianMilliseconds(5, [&] { payload = EncodeStart(start); });
    ReplayStart decoded;
    const double decode = MedianMilliseconds(5, [&] { DecodeStart(payload.data(), payload.size(), decoded); });
    std::printf("%-7s start state %7zu bytes (blocks %5zu, tints of %6zu solid cells %6zu: %.2f bits a channel); "
                "encode %.1f ms, read %.1f ms\n",
                map.Name, whole, blocks, solid, whole - blocks, 8.0 * static_cast<double>(whole - blocks) / (3.0 * solid),
                encode, decode);
}

// One scripted frame of play at `time` seconds: a square walk (2 s a side),
// the pointer circling the middle every 4 s but read only as a 125 Hz mouse
// reports it, the left button held, the right one pressed every 3 s.
void ScriptPlay(double time)
{
    static const sf::Keyboard::Key Walk[4] = {sf::Keyboard::W, sf::Keyboard::D, sf::Keyboard::S, sf::Keyboard::A};
    const int side = static_cast<int>(time / 2.0) % 4;
    for (int k = 0; k < 4; ++k)
        GameInput->SetKey(Walk[k], k == side);
    const double reported = std::floor(time * 125.0) / 125.0;
    const double angle = 2.0 * M_PI * reported / 4.0;
    GameInput->SetMousePosition(400 + static_cast<int>(std::lround(150.0 * std::cos(angle))),
                                300 + static_cast<int>(std::lround(150.0 * std::sin(angle))));
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMouseButton(sf::Mouse::Right, std::fmod(time, 3.0) < 0.05);
}

struct Minute {
    double KilobytesAMinute = 0.0;
    double Seconds = 0.0;  // of the match recorded
    long Frames = 0;
};

// A minute (or the match, if it ends sooner) at `rate` frames a second,
// recorded into `path`.
Minute RecordMinute(const NamedMap& map, int rate, bool paused, const fs::path& path)
{
    PrepareMap(map);
    Match match(map.Recipe->StartX, map.Recipe->StartZ);
    GameInput->ReleaseAll();
    GameInput->SetMousePosition(400, 300);
    fs::remove(path);
    Minute minute;
    {
        MatchRecorder recorder(map.Name, map.Recipe->StartX, map.Recipe->StartZ, path.string());
        std::mt19937 random(static_cast<unsigned>(rate));
        // A real clock's frames: the period, give or take a tenth of it.
        const double period = 1.0 / rate;
        std::normal_distribution<double> jitter(0.0, period / 10.0);
        double time = 0.0;
        const MatchFramesResult result = SimulateMatchFrames(
            match,
            [&](FrameRead& read) {
                if (time >= 60.0)
                    return -1.0f;
                if (minute.Frames == 0 && paused) {
                    sf::Event p{};
                    p.type = sf::Event::KeyPressed;
                    p.key.code = sf::Keyboard::P;
                    read.Events.push_back(p);
                }
                if (!paused)
                    ScriptPlay(time);
                const double seconds = std::max(period / 4.0, period + jitter(random));
                const auto microseconds = static_cast<std::int64_t>(seconds * 1.0e6);
                time += static_cast<double>(microseconds) / 1.0e6;
                ++minute.Frames;
                return static_cast<float>(static_cast<double>(microseconds) / 1.0e6);
            },
            {recorder.Sink()});
        recorder.Finish(result.Winner >= 0 ? result.Winner : ReplayClosed, match.Combatants);
    }
    minute.Seconds = 0.0;
    ReplayReader reader(path.string());
    ReadThrough(reader, [&minute](const ReplayFrame& frame) { minute.Seconds += frame.FrameSeconds; });
    if (reader.Outcome() != ReplayOutcome::Whole)
        std::printf("READ BACK: %s\n", reader.Line().c_str());
    // The start state once, the frames scaled to a minute.
    const double start = static_cast<double>(reader.Opening().Start.Blocks.empty() ? 0 : StartBytes(reader.Opening().Start));
    const double frames = static_cast<double>(fs::file_size(path)) - start;
    minute.KilobytesAMinute = (start + frames * 60.0 / std::max(minute.Seconds, 1e-9)) / 1000.0;
    return minute;
}

// The peak resident kilobytes of the game run with these arguments, and its
// exit status.
long PeakKilobytes(const std::string& game, const std::vector<std::string>& arguments, int& status)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(game.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::unsetenv("DISPLAY");
        ::execv(game.c_str(), argv.data());
        ::_exit(127);
    }
    rusage usage{};
    int waited = 0;
    ::wait4(child, &waited, 0, &usage);
    status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    return usage.ru_maxrss;
}

// The largest recording the writer makes: frames of a wandering pointer and
// changing keys, without digests, until the writer ends it at its bound.
void WriteLargest(const fs::path& path)
{
    PrepareMap(BenchMaps[0]);
    ReplayStart start;
    CaptureWorldStart(start);
    ReplayHeader header{BRIMOLUND_VERSION, ThisBuild(), "canyon", 0, 50.0f, 50.0f};
    fs::remove(path);
    std::ostringstream report;
    ReplayWriter writer(report);
    writer.Open(path.string(), header, start);
    std::mt19937 random(9);
    ReplayFrame frame;
    while (!writer.NearlyFull()) {
        frame.FrameSeconds = static_cast<float>(static_cast<double>(900 + random() % 200) / 1.0e6);
        frame.Inputs[0].Keys = static_cast<std::uint8_t>(random() & ReplayAllKeys);
        frame.Inputs[0].MouseX += static_cast<std::int32_t>(random() % 2001) - 1000;
        frame.Inputs[0].MouseY += static_cast<std::int32_t>(random() % 2001) - 1000;
        writer.AddFrame(frame, false);
    }
    writer.Finish(ReplayEnd{0, ReplayFull, 0, 0, 0});
}

// A recording as a kill leaves it: the file without its end record.
std::string WithoutEnd(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() - RecordFrameBytes - EndPayloadBytes);
    return bytes;
}

// A cut file of two million frames of no time, behind `opening` (a
// recording's preamble, header and start state): the most work pruning
// does for one file.
std::string CraftedTinyFrames(const std::string& opening)
{
    std::vector<std::uint8_t> bytes(opening.begin(), opening.end());
    ReplayFrame nothing;
    // In blocks of a megabyte unpacked, the most pruning unpacks.
    for (std::uint32_t first = 0; first < 2000000; first += 250000) {
        FrameContext context;
        FrameStreams entries;
        for (int i = 0; i < 250000; ++i)
            EncodeFrameEntry(nothing, context, entries);
        AppendRecord(bytes, FramesRecord, EncodeFrames(first, 250000, entries.Joined()));
    }
    return std::string(bytes.begin(), bytes.end());
}

// The median milliseconds of pruning a folder of 41 recordings of these
// bytes (one more than pruning keeps of long and short ones together, so
// that every one is read).
double PruneMilliseconds(const fs::path& dir, const std::string& bytes)
{
    const fs::path folder = dir / "prune";
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (int i = 2; i <= 42; ++i) {
            std::ofstream out(folder / ("2026-11-01T08-00-00-canyon-" + std::to_string(i) + ".replay"), std::ios::binary);
            out << bytes;
        }
        std::ostringstream report;
        const auto start = Clock::now();
        PruneReplays(folder.string(), KeptReplays, "", report);
        times.push_back(Milliseconds(Clock::now() - start));
    }
    fs::remove_all(folder);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PruneFigures(const fs::path& dir, const fs::path& minute)
{
    std::ifstream in(minute, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string killed = WithoutEnd(minute);
    // The file up to its sixth block: five seconds of play.
    std::vector<std::uint8_t> data(whole.begin(), whole.end());
    std::size_t at = ReplayPreambleBytes;
    std::size_t opening = 0;
    std::size_t fiveSeconds = 0;
    for (int record = 0; at + RecordHeadBytes <= data.size() && record < 7; ++record) {
        std::uint8_t kind = 0;
        std::uint32_t length = 0;
        if (!ReadRecordHead(data.data() + at, kind, length))
            break;
        at += RecordFrameBytes + length;
        if (record == 1)
            opening = at;
        fiveSeconds = at;
    }
    std::printf("pruning a folder of 41 recordings (median of 5): whole %.1f ms, killed after a minute %.1f ms, "
                "killed after 5 s %.1f ms, crafted (2,000,000 frames of no time) %.1f ms\n",
                PruneMilliseconds(dir, whole), PruneMilliseconds(dir, killed),
                PruneMilliseconds(dir, whole.substr(0, fiveSeconds)),
                PruneMilliseconds(dir, CraftedTinyFrames(whole.substr(0, opening))));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string game = argc > 1 ? argv[1] : BRIMOLUND_GAME_BINARY;
    AllocateWorldGrids();
    PlayerSavesLevel = false;
    std::printf("load average %s\n", LoadAverage().c_str());
    for (const NamedMap& map : BenchMaps)
        StartFigures(map);

    const fs::path dir = fs::temp_directory_path() / ("brimolund-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("a minute of recording (KB a minute, the start state included; 200 allowed):\n");
    for (const int rate : {60, 144, 1000})
        for (const bool paused : {false, true}) {
            const fs::path path = dir / ("minute-" + std::to_string(rate) + (paused ? "-paused" : "") + ".replay");
            const Minute minute = RecordMinute(BenchMaps[0], rate, paused, path);
            std::printf("  canyon %4d frames a second, %-7s %8.1f KB a minute (%ld frames, %.1f s)\n", rate,
                        paused ? "paused:" : "played:", minute.KilobytesAMinute, minute.Frames, minute.Seconds);
        }

    int status = 0;
    const long reference = PeakKilobytes(game, {"--version"}, status);
    const fs::path played = dir / "minute-1000.replay";
    const long checkPlayed = PeakKilobytes(game, {"--check-replay", played.string()}, status);
    std::printf("peak memory of --check-replay: %ld KB on a %.0f KB minute at 1000 frames a second (status %d)",
                checkPlayed, static_cast<double>(fs::file_size(played)) / 1000.0, status);
    const fs::path largest = dir / "largest.replay";
    WriteLargest(largest);
    const long checkLargest = PeakKilobytes(game, {"--check-replay", largest.string()}, status);
    std::printf("; %ld KB on the largest file, %.1f MB of made-up frames (status %d: they differ from the match); "
                "the reference, --version, %ld KB\n",
                checkLargest, static_cast<double>(fs::file_size(largest)) / 1.0e6, status, reference);
    PruneFigures(dir, dir / "minute-60.replay");
    if (!std::getenv("BRIMOLUND_BENCH_KEEP"))
        fs::remove_all(dir);
    else
        std::printf("recordings kept in %s\n", dir.c_str());

    std::vector<double> worldDigestTimes;
    const double world = MedianMilliseconds(21, [] { WorldDigest(); });
    const MatchCombatants c(50.0f, 50.0f);
    std::uint64_t sink = 0;
    const double state = MedianMilliseconds(101, [&] {
        for (int i = 0; i < 1000; ++i)
            sink += FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer + static_cast<float>(i));
    });
    std::printf("world digest: median %.3f ms; frame state digest (%zu bullets): %.2f us (%llx)\n", world,
                BulletList.size(), state, static_cast<unsigned long long>(sink & 0xf));
    return 0;
}
