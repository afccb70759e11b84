// The played-match recording: the real match loop (RunMatch) on each map,
// with a scripted player that walks a square, fires towards a pointer
// circling the window's centre and blasts whenever it may, while the bots
// play as they do (they blast every five seconds or so). Every combatant's
// health is topped up each frame, so the fight goes on for the whole
// recording. Each frame's duration is the match's own frame clock.
//
// Prints per map the frames' median, 95th and 99th percentile and slowest,
// the 99th percentile over the median beside its goal, and the frames that
// rebuilt world geometry (after a bullet's crater, or a blast's: 20 strips
// or more). The first second, whose first frame builds the whole world, is
// left out. Run it under a display from the build tree:
//   scripts/with-display build-release/bench/bench_match [data dir] [seconds per map] [map|all] [csv file]
// The csv file gets one line per recorded frame: map, seconds into the
// recording, milliseconds, strips rebuilt.
#include "app/StartUp.h"
#include "bench/BenchSupport.h"
#include "combat/Bullet.h"
#include "combat/Figure.h"
#include "frontend/MapPlay.h"
#include "match/FastWorldRenderer.h"
#include "match/MatchCombatants.h"
#include "match/MatchLoop.h"
#include "platform/DataFiles.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double SettleSeconds = 1.0;  // left out at the start of each match
constexpr int BlastStrips = 20;         // a radius-10 blast rebuilds 25 strips, a bullet's crater 11
constexpr double GoalRatio = 2.0;

struct RecordedFrame {
    double At = 0.0;  // seconds since the match began
    double Milliseconds = 0.0;
    int RebuiltStrips = 0;
};

// The player's input at a time into the match: walk W, D, S, A for 1.5 s
// each; both buttons held; the pointer on a circle of 60 pixels around the
// centre, inside the band where the view does not scroll.
void ScriptInput(double seconds)
{
    const sf::Keyboard::Key walk[] = {sf::Keyboard::W, sf::Keyboard::D, sf::Keyboard::S, sf::Keyboard::A};
    const int leg = static_cast<int>(seconds / 1.5) % 4;
    for (int i = 0; i < 4; ++i)
        GameInput->SetKey(walk[i], i == leg);
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMouseButton(sf::Mouse::Right, true);
    const double angle = 2.0 * seconds;
    GameInput->SetMousePosition(400 + static_cast<int>(std::lround(60.0 * std::cos(angle))),
                                300 + static_cast<int>(std::lround(60.0 * std::sin(angle))));
}

void KeepAlive(MatchCombatants& combatants)
{
    combatants.ThePlayer.Health = StartHealth;
    combatants.Bot1.Health = StartHealth;
    combatants.Bot2.Health = StartHealth;
    combatants.Bot3.Health = StartHealth;
}

// Plays one match for the given seconds and returns its frames.
std::vector<RecordedFrame> RecordMatch(const MapRecipe& recipe, double seconds)
{
    std::vector<RecordedFrame> frames;
    MatchCombatants* playing = nullptr;
    double elapsed = 0.0;
    MatchTestSeams.AfterSetUp = [&](MatchCombatants& combatants) { playing = &combatants; };
    // Window events still reach the window's own rules (a close ends it).
    MatchTestSeams.PollEvent = [&](sf::Event& event) {
        if (PollWindowEvent(event))
            return true;
        ScriptInput(elapsed);
        KeepAlive(*playing);
        return false;
    };
    MatchTestSeams.AfterFrame = [&](const MatchFrameReport& report) {
        elapsed += static_cast<double>(report.FrameSeconds);
        if (report.Frame > 0)
            frames.push_back(RecordedFrame{elapsed, 1000.0 * static_cast<double>(report.FrameSeconds),
                                           LastRebuiltStrips()});
        return elapsed < seconds + SettleSeconds;
    };
    PlayRecipe(recipe);  // as the map selection plays it
    MatchTestSeams = MatchSeams();
    GameInput->ReleaseAll();
    ClearBullets();
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const RecordedFrame& frame) { return frame.At <= SettleSeconds; }),
                 frames.end());
    return frames;
}

double Percentile(std::vector<double> values, double percent)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(values.size()))) - 1;
    return values[std::min(values.size() - 1, at)];
}

std::vector<double> Milliseconds(const std::vector<RecordedFrame>& frames, int minimumStrips)
{
    std::vector<double> ms;
    for (const RecordedFrame& frame : frames)
        if (frame.RebuiltStrips >= minimumStrips)
            ms.push_back(frame.Milliseconds);
    return ms;
}

void Report(const char* map, const std::vector<RecordedFrame>& frames)
{
    const std::vector<double> all = Milliseconds(frames, 0);
    const double median = Percentile(all, 50.0);
    const double p99 = Percentile(all, 99.0);
    const double ratio = median > 0.0 ? p99 / median : 0.0;
    const std::vector<double> craters = Milliseconds(frames, 1);
    const std::vector<double> blasts = Milliseconds(frames, BlastStrips);
    std::printf("%-7s %6zu | %6.2f %6.2f %6.2f %7.2f | %5.2fx  %-4s | %4zu %6.2f %7.2f | %4zu %6.2f %7.2f\n", map,
                all.size(), median, Percentile(all, 95.0), p99, Percentile(all, 100.0), ratio,
                ratio <= GoalRatio ? "met" : "NOT", craters.size(), Percentile(craters, 50.0),
                Percentile(craters, 100.0), blasts.size(), Percentile(blasts, 50.0), Percentile(blasts, 100.0));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // Frames as fast as they come, unless the caller asks for a pace; the
    // matches' recordings kept apart from the player's.
    setenv("BRIMOLUND_FPS", "0", 0);
    setenv("XDG_STATE_HOME", (std::filesystem::temp_directory_path() / "brimolund-bench-state").c_str(), 1);
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "bench_match: no X display (run it under scripts/with-display)\n");
        return 1;
    }
    const std::filesystem::path dataDir = argc > 1 ? argv[1] : BRIMOLUND_SOURCE_DIR "/data";
    const double seconds = argc > 2 ? std::max(2.0, std::atof(argv[2])) : 20.0;
    const std::string only = argc > 3 ? argv[3] : "all";
    std::ofstream csv;
    if (argc > 4)
        csv.open(argv[4]);
    std::filesystem::current_path(dataDir);
    SetDataDirectory(dataDir.string());

    OpenSharedObjects();
    SetSoundVolumes();
    StartUp();
    std::printf("played matches, %.0f s each after the first second; load average %s at the start\n", seconds,
                LoadAverage().c_str());
    std::printf("frame milliseconds | goal: 99th percentile at most %.1fx the median\n", GoalRatio);
    std::printf("%-7s %6s | %6s %6s %6s %7s | %-11s | %-19s | %s\n", "map", "frames", "median", "95th", "99th",
                "slowest", "99th/median", "crater frames: n, median, slowest", "blast frames: n, median, slowest");
    for (const NamedMap& map : BenchMaps) {
        if (only != "all" && only != map.Name)
            continue;
        const std::vector<RecordedFrame> frames = RecordMatch(*map.Recipe, seconds);
        if (!MainWindowOpen())
            break;
        Report(map.Name, frames);
        for (const RecordedFrame& frame : frames)
            if (csv)
                csv << map.Name << ',' << frame.At << ',' << frame.Milliseconds << ',' << frame.RebuiltStrips << '\n';
    }
    std::printf("load average %s at the end\n", LoadAverage().c_str());
    CloseSharedObjects();
    return 0;
}
