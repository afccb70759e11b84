// The frame benchmark: for each map after its recipe, at the match's start
// view and a few other focus points, the milliseconds of a whole match frame
// (world, the four combatants placed as a match places them around the focus
// with their figures, twelve bullets and status lines, the bloom pass, the
// banner, presenting) and of the world pass alone, with the reference renderer
// and the fast one side by side, and the bloom pass of the fast frame on that
// frame's picture (at full size too, for the first view). Then the frame
// that rebuilds the geometry a radius-10 blast changes, and every target's
// worst figure beside its goal. Run it under a display from the build tree,
// with the game's data directory:
//   scripts/with-display build-release/bench/bench_frame [data dir] [frames]
//
// Profiling one view: only the fast renderer's frames of one map and view,
// one part of them, for perf or callgrind:
//   ... bench_frame <data dir> <frames> profile <map> <view> [part]
// with view one of start, corner, far, edge and part one of frame (the
// whole frame, the default), world (clear and world pass), bloom (the bloom
// pass on the finished world and combatants), blast (a frame after the 25
// strips of a radius-10 blast were rebuilt) or pictures (no timing: the
// frame without and with the bloom pass and the light it adds, four times
// over, saved as <map>-<view>-plain.png, -bloom.png and -light.png in the
// directory the benchmark was started from). Under valgrind --tool=callgrind
// --collect-atstart=no only the measured part of the measured frames is
// counted, and with LP_NUM_THREADS=0 in the environment llvmpipe rasterises
// on the calling thread, whose counting the part switches on and off: the
// total divided by the frames is that part's instructions per frame, the
// same from run to run on a busy machine as on a quiet one.
#include "bench/BenchSupport.h"
#include "combat/Bullet.h"
#include "world/MapRecipes.h"
#include "match/BloomEffect.h"
#include "match/FastWorldRenderer.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "match/WorldRenderer.h"
#include "platform/Camera.h"
#include "platform/DataFiles.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "world/DerivedMaps.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/OpenGL.hpp>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
// Under callgrind, only part() is counted.
Timing MeasurePart(int frames, const std::function<void()>& before, const std::function<void()>& part,
                   const std::function<void()>& after)
{
    std::vector<double> ms;
    for (int i = 0; i < WarmUpFrames + frames; ++i) {
        before();
        glFinish();
        const bool counted = i >= WarmUpFrames;
        if (counted)
            CALLGRIND_TOGGLE_COLLECT;
        const double partMs = TimeStep(part);
        if (counted)
            CALLGRIND_TOGGLE_COLLECT;
        after();
        if (counted)
            ms.push_back(partMs);
    }
    return Summarise(ms);
}

void LookAt(float focusX, float focusZ)
{
    SceneCamera = Camera();
    SceneCamera.FocusX = focusX;
    SceneCamera.FocusZ = focusZ;
    UpdateCamera(SceneCamera, 0.0f, false);
}

// Twelve bullets in flight around the focus, as a fight leaves them.
void FireTestBullets(float focusX, float focusZ)
{
    ClearBullets();
    for (int i = 0; i < 12; ++i)
        FireBullet(focusX - static_cast<float>(i), 1.0f, focusZ - 0.5f * static_cast<float>(i), 0.6f, 0.8f, i % 4);
}

// What a radius-10 blast at the focus asks of the renderer: the strips of
// the cells it may change and two beyond, rebuilt at the next draw.
void NoteBlastAt(float focusX, float focusZ)
{
    constexpr int Radius = 10;
    const int x = std::clamp(static_cast<int>(focusX), 0, WorldWidth - 1);
    const int z = std::clamp(static_cast<int>(focusZ), 0, WorldDepth - 1);
    NoteWorldChange(WorldRegion{std::max(0, x - Radius), std::min(WorldWidth - 1, x + Radius), 0, WorldLayers - 1,
                                std::max(0, z - Radius), std::min(WorldDepth - 1, z + Radius)});
}

struct View {
    const char* Name;
    float FocusX;
    float FocusZ;
};

std::vector<View> ViewsOf(const MapRecipe& recipe)
{
    return {{"start", recipe.StartX, recipe.StartZ},
            {"corner (20, 20)", 20.0f, 20.0f},
            {"far (85.5, 85.5)", 85.5f, 85.5f},
            {"edge (50, 95)", 50.0f, 95.0f}};
}

// The worst figure of one target over the views, and where it was taken.
struct Worst {
    double Figure = 0.0;
    std::string Where;
    bool Found = false;

    // Keeps figure when it is worse: higher when higherIsWorse, else lower.
    void Offer(double figure, const std::string& where, bool higherIsWorse)
    {
        if (!Found || (higherIsWorse ? figure > Figure : figure < Figure))
            *this = Worst{figure, where, true};
    }
};

// The frame's drawing steps, shared by every measurement.
class FrameSteps {
public:
    FrameSteps() : Bloom("bloom.sfx"), FullSizeBloom("bloom.sfx", BloomSize::FullSize), Banner(MakeBannerText())
    {
        Banner.setString(PausedLine);
    }

    std::function<void()> WholeFrame(std::function<void()> world)
    {
        return [this, world] {
            ClearScene();
            world();
            Combatants->Draw();
            Bloom.Draw();
            DrawOverlay(Banner);
            MainWindow->display();
        };
    }

    static std::function<void()> WorldPass(std::function<void()> world)
    {
        return [world] {
            ClearScene();
            world();
        };
    }

    // The bloom pass of a fast frame, on that frame's picture.
    Timing BloomPass(BloomEffect& effect, int frames)
    {
        const auto under = [this] {
            ClearScene();
            DrawWorldFast();
            Combatants->Draw();
        };
        const auto over = [this] {
            DrawOverlay(Banner);
            MainWindow->display();
        };
        return MeasurePart(frames, under, [&effect] { effect.Draw(); }, over);
    }

    // A fast frame after the strips of a blast at the focus were noted.
    Timing BlastFrame(int frames)
    {
        const auto fast = WholeFrame([] { DrawWorldFast(); });
        const auto note = [] { NoteBlastAt(SceneCamera.FocusX, SceneCamera.FocusZ); };
        return MeasurePart(frames, note, fast, [] {});
    }

    BloomEffect Bloom;
    BloomEffect FullSizeBloom;
    sf::Text Banner;
    MatchCombatants* Combatants = nullptr;
};

void PrepareMap(const MapRecipe& recipe)
{
    ApplyRecipe(recipe);
    UpdateExposure();
    UpdateShadows();
    ForgetWorldGeometry();
}

// One view of the table, adding its figures to the targets' worst.
void MeasureView(FrameSteps& steps, const char* map, const View& view, bool first, int frames, Worst targets[4])
{
    const std::function<void()> reference = [] { DrawWorld(); };
    const std::function<void()> fast = [] { DrawWorldFast(); };
    const auto [frameReference, frameFast] =
        MeasureInTurns(frames, steps.WholeFrame(reference), steps.WholeFrame(fast));
    // The world pass is also where the order of the fast renderer's columns
    // shows: kept nearest the eye first so that the depth test turns away
    // more of the farther faces. Drawn far to near, the picture is the same
    // pixel for pixel and only slower, so no test can see the order; this
    // figure does.
    const auto [worldReference, worldFast] =
        MeasureInTurns(frames, FrameSteps::WorldPass(reference), FrameSteps::WorldPass(fast));
    const int quads = LastDrawnQuads();
    const Timing bloom = steps.BloomPass(steps.Bloom, frames);
    const Timing blast = steps.BlastFrame(frames);
    const double ratio = frameReference.Median / frameFast.Median;
    std::printf("%-7s %-16s | %6.2f / %6.2f  %6.2f / %6.2f  %5.1fx | %6.2f / %6.2f  %6.2f / %6.2f  %5.1fx | %5d | "
                "%5.2f / %5.2f | %6.2f / %6.2f\n",
                map, view.Name, frameReference.Median, frameReference.Percentile95, frameFast.Median,
                frameFast.Percentile95, ratio, worldReference.Median, worldReference.Percentile95, worldFast.Median,
                worldFast.Percentile95, worldReference.Median / worldFast.Median, quads, bloom.Median,
                bloom.Percentile95, blast.Median, blast.Percentile95);
    const std::string where = std::string(map) + " " + view.Name;
    targets[0].Offer(frameFast.Median, where, true);
    targets[1].Offer(ratio, where, false);
    targets[2].Offer(bloom.Median, where, true);
    targets[3].Offer(blast.Median / frameFast.Median, where, true);
    if (first) {
        const Timing fullSize = steps.BloomPass(steps.FullSizeBloom, frames);
        std::printf("%-7s %-16s   bloom pass at full size: %5.2f / %5.2f\n", map, view.Name, fullSize.Median,
                    fullSize.Percentile95);
    }
    std::fflush(stdout);
}

void PrintTargets(const Worst targets[4])
{
    struct Goal {
        const char* What;
        double Limit;
        bool AtMost;
        const char* Unit;
    };
    const Goal goals[] = {{"whole match frame, fast", 4.0, true, " ms"},
                          {"frame, reference over fast", 11.0, false, "x"},
                          {"bloom pass", 1.0, true, " ms"},
                          {"frame after a blast's rebuild over the frame", 2.0, true, "x"}};
    std::printf("\ntargets, worst median over the views:\n");
    for (int i = 0; i < 4; ++i) {
        const bool met = goals[i].AtMost ? targets[i].Figure <= goals[i].Limit : targets[i].Figure >= goals[i].Limit;
        std::printf("  %-46s %s %5.1f%-3s  worst %6.2f%-3s (%s)  %s\n", goals[i].What, goals[i].AtMost ? "<=" : ">=",
                    goals[i].Limit, goals[i].Unit, targets[i].Figure, goals[i].Unit, targets[i].Where.c_str(),
                    met ? "met" : "NOT met");
    }
}

// The whole table, then the targets.
void RunTable(FrameSteps& steps, int frames)
{
    std::printf("%d frames per figure, milliseconds: median / 95th percentile; load average %s at the start\n",
                frames, LoadAverage().c_str());
    std::printf("%-7s %-16s | %-15s %-15s %-6s | %-15s %-15s %-6s | %-5s | %-13s | %s\n", "map", "view",
                "frame reference", "frame fast", "ratio", "world reference", "world fast", "ratio", "quads",
                "bloom pass", "frame after a blast");
    Worst targets[4];
    for (const NamedMap& map : BenchMaps) {
        PrepareMap(*map.Recipe);
        bool first = map.Recipe == &CanyonRecipe;
        for (const View& view : ViewsOf(*map.Recipe)) {
            // The four combatants as a match places them around the focus.
            MatchCombatants placed(view.FocusX, view.FocusZ);
            steps.Combatants = &placed;
            FireTestBullets(view.FocusX, view.FocusZ);
            LookAt(view.FocusX, view.FocusZ);
            MeasureView(steps, map.Name, view, first, frames, targets);
            first = false;
            steps.Combatants = nullptr;
        }
    }
    const Timing rebuild = Measure(frames, [] {
        ForgetWorldGeometry();
        DrawWorldFast();
    });
    std::printf("fast renderer, every strip rebuilt and drawn: %.2f / %.2f ms\n", rebuild.Median,
                rebuild.Percentile95);
    PrintTargets(targets);
    std::printf("load average %s at the end\n", LoadAverage().c_str());
}

// The back buffer as drawn so far, top row first.
sf::Image ReadBackBuffer()
{
    const sf::Vector2u size = MainWindow->getSize();
    std::vector<sf::Uint8> pixels(static_cast<std::size_t>(size.x) * size.y * 4u);
    glReadPixels(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    sf::Image image;
    image.create(size.x, size.y);
    for (unsigned int y = 0; y < size.y; ++y)
        for (unsigned int x = 0; x < size.x; ++x) {
            const sf::Uint8* p = &pixels[(static_cast<std::size_t>(size.y - 1 - y) * size.x + x) * 4u];
            image.setPixel(x, y, sf::Color(p[0], p[1], p[2]));
        }
    return image;
}

// The frame of the current view without and with the bloom pass, and the
// light the pass adds (four times over), as PNG files named from prefix.
void SavePictures(FrameSteps& steps, const std::string& prefix)
{
    sf::Image pictures[2];
    for (int withBloom = 0; withBloom < 2; ++withBloom) {
        ClearScene();
        DrawWorldFast();
        steps.Combatants->Draw();
        if (withBloom == 1)
            steps.Bloom.Draw();
        DrawOverlay(steps.Banner);
        pictures[withBloom] = ReadBackBuffer();
        MainWindow->display();
    }
    const sf::Vector2u size = pictures[0].getSize();
    sf::Image light;
    light.create(size.x, size.y);
    int lit = 0;
    for (unsigned int y = 0; y < size.y; ++y)
        for (unsigned int x = 0; x < size.x; ++x) {
            const sf::Color before = pictures[0].getPixel(x, y);
            const sf::Color after = pictures[1].getPixel(x, y);
            const int added = std::max({after.r - before.r, after.g - before.g, after.b - before.b, 0});
            lit += added > 2 ? 1 : 0;
            const auto level = static_cast<sf::Uint8>(std::min(255, 4 * added));
            light.setPixel(x, y, sf::Color(level, level, level));
        }
    pictures[0].saveToFile(prefix + "-plain.png");
    pictures[1].saveToFile(prefix + "-bloom.png");
    light.saveToFile(prefix + "-light.png");
    std::printf("%s-*.png saved; the bloom pass brightened %d pixels by more than 2 levels\n", prefix.c_str(), lit);
}

// Only one part of the fast frames of one map and view (see the top).
int Profile(FrameSteps& steps, int frames, const std::string& mapName, const std::string& viewName,
            const std::string& part, const std::filesystem::path& startDir)
{
    for (const NamedMap& map : BenchMaps) {
        if (mapName != map.Name)
            continue;
        PrepareMap(*map.Recipe);
        for (const View& view : ViewsOf(*map.Recipe)) {
            if (std::string(view.Name).rfind(viewName, 0) != 0)
                continue;
            MatchCombatants placed(view.FocusX, view.FocusZ);
            steps.Combatants = &placed;
            FireTestBullets(view.FocusX, view.FocusZ);
            LookAt(view.FocusX, view.FocusZ);
            const auto nothing = [] {};
            Timing timing;
            if (part == "frame")
                timing = MeasurePart(frames, nothing, steps.WholeFrame([] { DrawWorldFast(); }), nothing);
            else if (part == "world")
                timing = MeasurePart(frames, nothing, FrameSteps::WorldPass([] { DrawWorldFast(); }), nothing);
            else if (part == "bloom")
                timing = steps.BloomPass(steps.Bloom, frames);
            else if (part == "blast")
                timing = steps.BlastFrame(frames);
            else if (part == "pictures") {
                const std::string name = std::string(map.Name) + "-" + viewName;
                SavePictures(steps, (startDir / name).string());
                return 0;
            }
            else {
                std::fprintf(stderr, "bench_frame: no part %s (frame, world, bloom, blast, pictures)\n", part.c_str());
                return 2;
            }
            std::printf("%s %s, %s: %.2f / %.2f ms over %d frames\n", map.Name, view.Name, part.c_str(),
                        timing.Median, timing.Percentile95, frames);
            return 0;
        }
    }
    std::fprintf(stderr, "bench_frame: no view %s of map %s\n", viewName.c_str(), mapName.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Frames as fast as they come, unless the caller asks for a pace.
    setenv("BRIMOLUND_FPS", "0", 0);
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "bench_frame: no X display (run it under scripts/with-display)\n");
        return 1;
    }
    const std::filesystem::path dataDir = argc > 1 ? argv[1] : BRIMOLUND_SOURCE_DIR "/data";
    const int frames = argc > 2 ? std::max(5, std::atoi(argv[2])) : 40;
    const bool profile = argc > 5 && std::string(argv[3]) == "profile";
    const std::filesystem::path startDir = std::filesystem::current_path();
    std::filesystem::current_path(dataDir);
    SetDataDirectory(dataDir.string());

    CreateMainWindow("Brimolund frame benchmark");
    MainWindow->setActive(true);
    SetupScene();
    GameFont.loadFromFile("FreeSansBold.ttf");
    AllocateWorldGrids();

    int status = 0;
    {
        FrameSteps steps;
        if (!steps.Bloom.IsLoaded())
            std::printf("bloom.sfx not loaded: the frames have no bloom pass\n");
        if (profile)
            status = Profile(steps, frames, argv[4], argv[5], argc > 6 ? argv[6] : "frame", startDir);
        else
            RunTable(steps, frames);
    }
    ClearBullets();
    DestroyMainWindow();
    return status;
}
