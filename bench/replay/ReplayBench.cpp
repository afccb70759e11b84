// Sizes and times of the replay files, no display needed: for each map, the
// start state's size (and that of its blocks and tints alone) and how long it
// takes to encode and read; then a match played without a window at 120
// frames a second for the seconds given, with a scripted player (walking a
// square, firing at a pointer circling the middle, blasting when it may),
// recorded through ReplayWriter with the real state digests, a world digest
// every second: bytes per frame and per minute; and the time of a world
// digest. Run from anywhere: the levels are read from the source tree.
// Usage: bench_replay [seconds per map, default 60]
#include "bench/BenchSupport.h"
#include "combat/Bullet.h"
#include "match/MatchCombatants.h"
#include "platform/SharedObjects.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "replay/ReplayWriter.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"
#include "world/DerivedMaps.h"
#include "world/WorldGrids.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
    const std::string data = std::string(BRIMOLUND_SOURCE_DIR) + "/data";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(data);
    std::srand(1);
    ClearBullets();
    ApplyRecipe(*map.Recipe);
    std::filesystem::current_path(previous);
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

// One scripted frame of input: a square walk (2 s a side), the pointer
// circling the middle every 4 s, the left button held, the right one pressed
// every 3 s.
void ScriptInput(int frame, ReplayFrame& record)
{
    static const sf::Keyboard::Key Walk[4] = {sf::Keyboard::W, sf::Keyboard::D, sf::Keyboard::S, sf::Keyboard::A};
    static const std::uint8_t Bits[4] = {ReplayKeyW, ReplayKeyD, ReplayKeyS, ReplayKeyA};
    const int side = (frame / 240) % 4;
    for (int k = 0; k < 4; ++k)
        GameInput->SetKey(Walk[k], k == side);
    const double angle = 2.0 * M_PI * frame / 480.0;
    const int x = 400 + static_cast<int>(std::lround(150.0 * std::cos(angle)));
    const int y = 300 + static_cast<int>(std::lround(150.0 * std::sin(angle)));
    GameInput->SetMousePosition(x, y);
    const bool blast = frame % 360 < 3;
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMouseButton(sf::Mouse::Right, blast);
    record.Keys = Bits[side];
    record.Buttons = static_cast<std::uint8_t>(ReplayButtonLeft | (blast ? ReplayButtonRight : 0));
    record.MouseX = x;
    record.MouseY = y;
}

void MatchFigures(const NamedMap& map, int seconds, std::vector<double>& worldDigestTimes)
{
    PrepareMap(map);
    ReplayStart start;
    CaptureWorldStart(start);
    MatchCombatants combatants(map.Recipe->StartX, map.Recipe->StartZ);
    UpdateExposure();
    UpdateShadows();
    const std::string path = "/tmp/brimolund-bench-" + std::to_string(::getpid()) + ".replay";
    std::ostringstream report;
    ReplayHeader header{"0.1.0", "bench", map.Name, 0, map.Recipe->StartX, map.Recipe->StartZ};
    std::size_t startBytes = 0;
    int frames = 0;
    {
        ReplayWriter writer(report);
        writer.Open(path, header, start);
        startBytes = std::filesystem::file_size(path);
        std::mt19937 random(3);
        std::normal_distribution<double> jitter(0.0, 400.0);
        std::size_t bullets = BulletList.size();
        bool over = false;
        for (; frames < seconds * 120 && !over; ++frames) {
            ReplayFrame record;
            ScriptInput(frames, record);
            const auto microseconds = static_cast<std::int64_t>(8333.0 + std::clamp(jitter(random), -4000.0, 4000.0));
            record.FrameSeconds = static_cast<float>(static_cast<double>(microseconds) / 1.0e6);
            if (frames % 600 == 300)
                record.Events.push_back(ReplayEvent{ReplayKeyPressed, 15});  // a key the match ignores
            combatants.ParkTheDead();
            StepMatchSimulation(combatants, record.FrameSeconds, over);
            // The bots' shots drew one number each; a bot shot adds a bullet.
            if (BulletList.size() > bullets)
                for (std::size_t shot = bullets; shot < BulletList.size(); ++shot)
                    record.Randoms.push_back(static_cast<std::int32_t>(random() & 0x7fffffff));
            bullets = BulletList.size();
            combatants.ThePlayer.Health = combatants.Bot1.Health = combatants.Bot2.Health = combatants.Bot3.Health = 100.0f;
            record.StateDigest = FrameStateDigest(combatants.ThePlayer, combatants.Bot1, combatants.Bot2,
                                                  combatants.Bot3, combatants.WinTimer);
            if (frames % 120 == 119) {
                const auto begin = Clock::now();
                record.WorldDigest = WorldDigest();
                worldDigestTimes.push_back(Milliseconds(Clock::now() - begin));
            }
            writer.AddFrame(record);
        }
        writer.Finish(-1, WorldDigest());
    }
    const std::size_t total = std::filesystem::file_size(path);
    const ReplayReadResult read = ReadReplay(path);
    std::filesystem::remove(path);
    const double perFrame = static_cast<double>(total - startBytes) / frames;
    std::printf("%-7s %d frames: %zu bytes, %.2f bytes a frame; a minute at 120 frames a second: %.0f KB with "
                "the start state%s%s\n",
                map.Name, frames, total, perFrame, (startBytes + perFrame * 7200.0) / 1000.0,
                read.Outcome == ReplayOutcome::Whole ? "" : "; READ BACK: ", read.Line.c_str());
    if (!report.str().empty())
        std::printf("writer said: %s", report.str().c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    AllocateWorldGrids();
    std::printf("load average %s\n", LoadAverage().c_str());
    for (const NamedMap& map : BenchMaps)
        StartFigures(map);
    std::vector<double> worldDigestTimes;
    for (const NamedMap& map : BenchMaps)
        MatchFigures(map, seconds, worldDigestTimes);
    std::sort(worldDigestTimes.begin(), worldDigestTimes.end());
    std::printf("world digest: median %.3f ms, slowest %.3f ms (%zu digests)\n",
                worldDigestTimes[worldDigestTimes.size() / 2], worldDigestTimes.back(), worldDigestTimes.size());
    const MatchCombatants c(50.0f, 50.0f);
    std::uint64_t sink = 0;
    const double state = MedianMilliseconds(101, [&] {
        for (int i = 0; i < 1000; ++i)
            sink += FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer + static_cast<float>(i));
    });
    std::printf("frame state digest (%zu bullets): %.2f us (%llx)\n", BulletList.size(), state,
                static_cast<unsigned long long>(sink & 0xf));
    return 0;
}
