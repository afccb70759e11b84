// Figures of a real network match on this machine (needs a display): the
// host here runs RunHostedMatch on Canyon for ten seconds at 60 frames a
// second (its A held for a second every two seconds), a guest joins from its
// own program (net_guest_half, tests/tools/NetGuestHalf.cpp) on loopback,
// directly and through its relay with 20, 50, 100 and 150 ms added each way
// (give or take a tenth of that) and 0, 2 and 5 % of the datagrams lost each
// way. For each: the bytes a second the host's socket sent and received
// (ENet's datagrams, acknowledgements included; UDP and IP headers not);
// on the guest's screen the delay from a change of its own hands to the
// first frame that played it, and from a change of the host's hands to the
// first frame there that played it (median and 90th percentile); the
// rollbacks a second and frames run again on each side; and the share of a
// core each side took on software rendering. First, what saving and
// restoring a match costs, against a frame's own simulation.
// Usage: bench_net_play [path of net_guest_half]
#include "bench/BenchSupport.h"
#include "combat/Bullet.h"
#include "match/FrameClock.h"
#include "match/MatchLoop.h"
#include "match/Match.h"
#include "match/MatchRecorder.h"
#include "match/NetMatch.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "app/StartUp.h"
#include "world/WorldGrids.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int MatchFrames = 600;

double CpuSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1.0e6;
}

std::string LineStarting(const std::string& text, const std::string& start)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0)
            return line.substr(start.size());
    return "(none)";
}

long long SteadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Medians, in microseconds, of a Save, a Restore after a few frames and one
// frame's simulation, on Canyon with craters in it.
void SaveAndRestoreCost()
{
    ApplyRecipe(CanyonRecipe);
    ClearBullets();
    Match match(CanyonRecipe.StartX, CanyonRecipe.StartZ);
    GameInput->ReleaseAll();
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMousePosition(700, 300);
    FrameRead read;
    read.Inputs[0] = NoteInput(*GameInput);
    for (int i = 0; i < 300; ++i)
        match.Step(read, 1.0f / 60.0f, true);
    MatchSave save;
    std::vector<double> saves;
    std::vector<double> restores;
    std::vector<double> steps;
    for (int i = 0; i < 200; ++i) {
        auto at = Clock::now();
        match.Save(save);
        saves.push_back(std::chrono::duration<double, std::micro>(Clock::now() - at).count());
        for (int frame = 0; frame < 6; ++frame) {
            at = Clock::now();
            match.Step(read, 1.0f / 60.0f, true);
            steps.push_back(std::chrono::duration<double, std::micro>(Clock::now() - at).count());
        }
        at = Clock::now();
        match.Restore(save);
        restores.push_back(std::chrono::duration<double, std::micro>(Clock::now() - at).count());
        for (int frame = 0; frame < 6; ++frame)
            match.Step(read, 1.0f / 60.0f, true);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("save %.1f us, restore (after six frames) %.1f us, one frame's simulation %.1f us "
                "(medians, %zu bullets in flight)\n\n",
                median(saves), median(restores), median(steps), BulletList.size());
    GameInput->ReleaseAll();
}

void Measure(const std::string& guestProgram, int delayMs, double lossPercent, const fs::path& dir)
{
    std::optional<NetHost> hosting;
    hosting.emplace(NetIdentity{BRIMOLUND_VERSION, ThisBuild()}, NetHostOptions{0, true}, std::cerr);
    NetHost& host = *hosting;
    const fs::path output =
        dir / ("guest-" + std::to_string(delayMs) + "-" + std::to_string(static_cast<int>(lossPercent)) + ".out");
    // The host's script: A held from every odd second of this epoch to the
    // next even one.
    const long long epoch = SteadyMicros();
    std::fflush(stdout);
    const pid_t guest = ::fork();
    if (guest == 0) {
        if (delayMs > 0 || lossPercent > 0.0) {
            ::setenv("BRIMOLUND_TEST_DELAY_MS", std::to_string(delayMs).c_str(), 1);
            ::setenv("BRIMOLUND_TEST_JITTER_MS", std::to_string(delayMs / 10).c_str(), 1);
            ::setenv("BRIMOLUND_TEST_LOSS_PERCENT", std::to_string(lossPercent).c_str(), 1);
        }
        ::setenv("BRIMOLUND_TEST_HOST_SCRIPT_EPOCH", std::to_string(epoch).c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir / "guest-state").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        if (!std::freopen(output.c_str(), "w", stdout))
            ::_exit(3);
        const std::string port = std::to_string(host.Port());
        ::execl(guestProgram.c_str(), guestProgram.c_str(), port.c_str(), "60", nullptr);
        ::_exit(4);
    }
    bool joined = false;
    for (const auto end = Clock::now() + std::chrono::seconds(30); !joined && Clock::now() < end;) {
        for (const NetEvent& event : host.Poll())
            joined = joined || event.Kind == NetEventKind::Joined;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ApplyRecipe(CanyonRecipe);
    ClearBullets();
    GameInput->ReleaseAll();
    int played = 0;
    MatchTestSeams.PollEvent = [](sf::Event&) { return false; };
    MatchTestSeams.HasFocus = [] { return true; };
    MatchTestSeams.AfterFrame = [&played](const MatchFrameReport&) { return ++played < MatchFrames; };
    MatchTestSeams.Played = [epoch](const Match&) {
        GameInput->SetKey(sf::Keyboard::A, (SteadyMicros() - epoch) / 1000000 % 2 == 1);
    };
    const NetTraffic before = host.Traffic();
    rusage start{};
    ::getrusage(RUSAGE_SELF, &start);
    const auto began = Clock::now();
    RunHostedMatch(host, CanyonRecipe.StartX, CanyonRecipe.StartZ, "");
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    rusage finish{};
    ::getrusage(RUSAGE_SELF, &finish);
    const NetTraffic after = host.Traffic();
    MatchTestSeams = MatchSeams();
    for (const auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end;) {
        host.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    hosting.reset();  // the host leaves; the guest then ends
    rusage guestUsage{};
    int status = 0;
    ::wait4(guest, &status, 0, &guestUsage);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    const NetMatchFigures hostFigures = LastNetMatchFigures;
    std::printf("%4d ms each way, %3.0f %% lost: host sends %5.1f KB/s, receives %5.1f KB/s\n"
                "  guest's own hands: %s\n  the host's hands on the guest's screen: %s\n"
                "  host: %.1f rollbacks a second, %.1f frames run again a second; guest: %s\n"
                "  CPU: host %3.0f %%, guest %3.0f %% of a core (over %.1f s)\n",
                delayMs, lossPercent, static_cast<double>(after.SentBytes - before.SentBytes) / seconds / 1000.0,
                static_cast<double>(after.ReceivedBytes - before.ReceivedBytes) / seconds / 1000.0,
                LineStarting(text.str(), "input delay: ").c_str(),
                LineStarting(text.str(), "host's input delay: ").c_str(),
                static_cast<double>(hostFigures.Rollbacks) / seconds,
                static_cast<double>(hostFigures.FramesRerun) / seconds,
                LineStarting(text.str(), "rollbacks: ").c_str(),
                100.0 * (CpuSeconds(finish) - CpuSeconds(start)) / seconds,
                100.0 * CpuSeconds(guestUsage) / seconds, seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string guestProgram = argc > 1 ? argv[1] : BRIMOLUND_NET_GUEST_HALF;
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "bench_net_play needs a display (scripts/with-display)\n");
        return 1;
    }
    std::printf("load average %s\n", LoadAverage().c_str());
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    OpenSharedObjects();
    StartUp();
    const fs::path dir = fs::temp_directory_path() / ("brimolund-net-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("XDG_STATE_HOME", (dir / "host-state").c_str(), 1);
    SaveAndRestoreCost();
    for (const int delayMs : {0, 20, 50, 100, 150})
        for (const double loss : {0.0, 2.0, 5.0})
            Measure(guestProgram, delayMs, loss, dir);
    fs::remove_all(dir);
    CloseSharedObjects();
    return 0;
}
