// The frame benchmark: for each map after its recipe, at the match's start
// view and a few other focus points, the milliseconds of a whole match frame
// (world, the four combatants placed as a match places them around the focus
// with their figures, twelve bullets and status lines, the bloom pass, the
// banner, presenting) and of the world pass alone, with the reference renderer
// and the fast one side by side, and the bloom pass of the fast frame on that
// frame's picture (at full size too, for the first view). Run it under a
// display from the build tree, with the game's data directory:
//   scripts/with-display build/bench/bench_frame [data dir] [frames]
#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "frontend/MapRecipes.h"
#include "match/BloomEffect.h"
#include "combat/Bullet.h"
#include "match/Camera.h"
#include "match/FastWorldRenderer.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "match/WorldRenderer.h"
#include "world/DerivedMaps.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Text.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Timing {
    double Median = 0.0;
    double Percentile95 = 0.0;
};

Timing Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Timing timing;
    timing.Median = ms[ms.size() / 2];
    timing.Percentile95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    return timing;
}

// The milliseconds of one step, ended with glFinish so that the software
// renderer's work is inside it.
double TimeStep(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

constexpr int WarmUpFrames = 3;

// Runs step frames times after a few unmeasured ones.
Timing Measure(int frames, const std::function<void()>& step)
{
    for (int i = 0; i < WarmUpFrames; ++i)
        TimeStep(step);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i)
        ms.push_back(TimeStep(step));
    return Summarise(ms);
}

// Two ways of drawing the same frame, taking turns frame by frame, so that a
// machine that slows down or speeds up in mid-run weighs on both alike and
// their ratio holds.
std::pair<Timing, Timing> MeasureInTurns(int frames, const std::function<void()>& first,
                                         const std::function<void()>& second)
{
    for (int i = 0; i < WarmUpFrames; ++i) {
        TimeStep(first);
        TimeStep(second);
    }
    std::vector<double> firstMs;
    std::vector<double> secondMs;
    for (int i = 0; i < frames; ++i) {
        firstMs.push_back(TimeStep(first));
        secondMs.push_back(TimeStep(second));
    }
    return {Summarise(firstMs), Summarise(secondMs)};
}

// Times only part of each frame: before() draws what lies under it and is
// finished first; part() is timed to its end; after() completes the frame.
Timing MeasurePart(int frames, const std::function<void()>& before, const std::function<void()>& part,
                   const std::function<void()>& after)
{
    std::vector<double> ms;
    for (int i = 0; i < WarmUpFrames + frames; ++i) {
        before();
        glFinish();
        const double partMs = TimeStep(part);
        after();
        if (i >= WarmUpFrames)
            ms.push_back(partMs);
    }
    return Summarise(ms);
}

void LookAt(float focusX, float focusZ)
{
    SceneCamera = Camera();
    SceneCamera.FocusX = focusX;
    SceneCamera.FocusZ = focusZ;
    UpdateCamera(SceneCamera, 0.0f);
}

// Twelve bullets in flight around the focus, as a fight leaves them.
void FireTestBullets(float focusX, float focusZ)
{
    ClearBullets();
    for (int i = 0; i < 12; ++i)
        FireBullet(focusX - static_cast<float>(i), 1.0f, focusZ - 0.5f * static_cast<float>(i), 0.6f, 0.8f, i % 4);
}

struct View {
    const char* Name;
    float FocusX;
    float FocusZ;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "bench_frame: no X display (run it under scripts/with-display)\n");
        return 1;
    }
    const std::filesystem::path dataDir = argc > 1 ? argv[1] : BRIMOLUND_SOURCE_DIR "/data";
    const int frames = argc > 2 ? std::max(5, std::atoi(argv[2])) : 40;
    std::filesystem::current_path(dataDir);

    CreateMainWindow("Brimolund frame benchmark", false);
    MainWindow->setActive(true);
    SetupScene();
    GameFont.loadFromFile("FreeSansBold.ttf");
    AllocateWorldGrids();

    BloomEffect bloom("bloom.sfx");
    sf::Text banner = MakeBannerText();
    banner.setString(PausedLine);

    const std::function<void()> reference = [] { DrawWorld(); };
    const std::function<void()> fast = [] { DrawWorldFast(); };
    MatchCombatants* combatants = nullptr;
    auto wholeFrame = [&](const std::function<void()>& world) {
        return [&, world] {
            ClearScene();
            world();
            combatants->Draw();
            bloom.Draw();
            DrawOverlay(banner);
            MainWindow->display();
        };
    };
    auto worldPass = [](const std::function<void()>& world) {
        return [world] {
            ClearScene();
            world();
        };
    };

    // The bloom pass of a fast frame, on that frame's picture.
    BloomEffect fullSizeBloom("bloom.sfx", 1);
    auto bloomPass = [&](BloomEffect& effect) {
        const auto under = [&] {
            ClearScene();
            DrawWorldFast();
            combatants->Draw();
        };
        const auto over = [&] {
            DrawOverlay(banner);
            MainWindow->display();
        };
        return MeasurePart(frames, under, [&] { effect.Draw(); }, over);
    };

    if (!bloom.IsLoaded())
        std::printf("bloom.sfx not loaded: the frames have no bloom pass\n");
    std::printf("%d frames per figure, milliseconds: median / 95th percentile\n", frames);
    std::printf("%-7s %-16s | %-15s %-15s %-6s | %-15s %-15s %-6s | %-10s | %s\n", "map", "view", "frame reference",
                "frame fast", "ratio", "world reference", "world fast", "ratio", "fast quads", "bloom pass");
    const MapRecipe* recipes[] = {&CanyonRecipe, &IceRecipe, &IslandRecipe};
    const char* names[] = {"canyon", "ice", "island"};
    for (int m = 0; m < 3; ++m) {
        ApplyRecipe(*recipes[m]);
        UpdateExposure();
        UpdateShadows();
        ForgetWorldGeometry();
        const View views[] = {
            {"start", recipes[m]->StartX, recipes[m]->StartZ},
            {"corner (20, 20)", 20.0f, 20.0f},
            {"far (85.5, 85.5)", 85.5f, 85.5f},
            {"edge (50, 95)", 50.0f, 95.0f},
        };
        for (const View& view : views) {
            // The four combatants as a match places them around the focus.
            MatchCombatants placed(view.FocusX, view.FocusZ);
            combatants = &placed;
            FireTestBullets(view.FocusX, view.FocusZ);
            LookAt(view.FocusX, view.FocusZ);
            const auto [frameReference, frameFast] = MeasureInTurns(frames, wholeFrame(reference), wholeFrame(fast));
            const auto [worldReference, worldFast] = MeasureInTurns(frames, worldPass(reference), worldPass(fast));
            const int quads = LastDrawnQuads();
            const Timing bloomAlone = bloomPass(bloom);
            std::printf("%-7s %-16s | %6.2f / %6.2f  %6.2f / %6.2f  %5.1fx | %6.2f / %6.2f  %6.2f / %6.2f  %5.1fx | %-10d | "
                        "%5.2f / %5.2f\n",
                        names[m], view.Name, frameReference.Median, frameReference.Percentile95, frameFast.Median,
                        frameFast.Percentile95, frameReference.Median / frameFast.Median, worldReference.Median,
                        worldReference.Percentile95, worldFast.Median, worldFast.Percentile95,
                        worldReference.Median / worldFast.Median, quads, bloomAlone.Median,
                        bloomAlone.Percentile95);
            if (m == 0 && std::string(view.Name) == "start") {
                const Timing fullSize = bloomPass(fullSizeBloom);
                std::printf("%-7s %-16s   bloom pass at full size: %5.2f / %5.2f\n", names[m], view.Name,
                            fullSize.Median, fullSize.Percentile95);
            }
            std::fflush(stdout);
            combatants = nullptr;
        }
    }

    const Timing rebuild = Measure(frames, [] {
        ForgetWorldGeometry();
        DrawWorldFast();
    });
    std::printf("fast renderer, every strip rebuilt and drawn: %.2f / %.2f ms\n", rebuild.Median,
                rebuild.Percentile95);
    DestroyMainWindow();
    return 0;
}
