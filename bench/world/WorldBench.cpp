// Per-call costs of the world operations: level files, tints, craters and the
// derived maps. Craters come eight at a time, at centres from a fixed list,
// on the same terrain, restored outside the timed part before each eight.
#include "world/DerivedMaps.h"
#include "world/LevelFile.h"
#include "world/TerrainEdits.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

// A level-like terrain: rolling ground between layers 2 and 9, three
// materials in bands, a few caves.
void BuildTerrain()
{
    AllocateWorldGrids();
    std::mt19937 random(11);
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z) {
            const int top = 2 + static_cast<int>((x / 7 + z / 9 + random() % 2) % 8);
            for (int layer = 0; layer < WorldLayers; ++layer) {
                const bool cave = layer > 8 && layer < 11 && random() % 5 == 0;
                BlockGrid[x][layer][z] = layer < top || cave ? 0 : 1 + (layer / 4) % 3;
            }
        }
    UpdateExposure();
    UpdateShadows();
}

// The terrain and its maps, saved once and copied back before each crater.
struct SavedWorld {
    std::vector<std::int32_t> Blocks;
    std::vector<std::uint8_t> Exposure;
    std::vector<std::uint8_t> Shadow;

    SavedWorld()
    {
        BuildTerrain();
        Blocks.assign(&BlockGrid[0][0][0], &BlockGrid[0][0][0] + WorldCells);
        Exposure.assign(&ExposureGrid[0][0][0], &ExposureGrid[0][0][0] + WorldCells);
        Shadow.assign(&ShadowGrid[0][0][0], &ShadowGrid[0][0][0] + WorldCells);
    }

    void Restore() const
    {
        std::memcpy(&BlockGrid[0][0][0], Blocks.data(), Blocks.size() * sizeof(std::int32_t));
        std::memcpy(&ExposureGrid[0][0][0], Exposure.data(), Exposure.size());
        std::memcpy(&ShadowGrid[0][0][0], Shadow.data(), Shadow.size());
    }
};

const SavedWorld& Terrain()
{
    static const SavedWorld world;
    return world;
}

struct Centre {
    int X = 0;
    int Layer = 0;
    int Z = 0;
};

// Bullet impacts lie anywhere in the grid; blasts five layers above a combatant.
std::vector<Centre> Centres(bool blast)
{
    std::mt19937 random(blast ? 3 : 2);
    std::vector<Centre> centres(256);
    for (Centre& c : centres) {
        c.X = static_cast<int>(random() % WorldWidth);
        c.Z = static_cast<int>(random() % WorldDepth);
        c.Layer = blast ? static_cast<int>(random() % 10) - 5 : static_cast<int>(random() % WorldLayers);
    }
    return centres;
}

// A working directory of its own for the level files.
void EnterScratchDirectory()
{
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("brimolund-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    std::filesystem::current_path(dir);
}

void BM_LoadLevel(benchmark::State& state)
{
    EnterScratchDirectory();
    Terrain().Restore();
    SaveLevel();
    for (auto _ : state)
        LoadLevel("level.txt");
    benchmark::DoNotOptimize(BlockGrid[99][13][99]);
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

void BM_SaveLevel(benchmark::State& state)
{
    EnterScratchDirectory();
    Terrain().Restore();
    for (auto _ : state)
        SaveLevel();
}
BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMillisecond);

void BM_TintMaterial(benchmark::State& state)
{
    Terrain().Restore();
    for (auto _ : state)
        TintMaterial(1, 0.9f, 0.8f, 0.7f);
    benchmark::DoNotOptimize(TintGrid[99][13][99]);
}
BENCHMARK(BM_TintMaterial)->Unit(benchmark::kMillisecond);

void BM_UpdateExposure(benchmark::State& state)
{
    Terrain().Restore();
    for (auto _ : state)
        UpdateExposure();
}
BENCHMARK(BM_UpdateExposure)->Unit(benchmark::kMillisecond);

void BM_UpdateShadows(benchmark::State& state)
{
    Terrain().Restore();
    for (auto _ : state)
        UpdateShadows();
}
BENCHMARK(BM_UpdateShadows)->Unit(benchmark::kMillisecond);

// The crater as first written: the distance test on every cell of the grid.
// The baseline that the bounding box and the incremental maps are measured
// against.
void CarveCraterEveryCell(int x, int layer, int z, float radius)
{
    for (int cellX = 0; cellX < WorldWidth; ++cellX)
        for (int cellLayer = 0; cellLayer < WorldLayers; ++cellLayer)
            for (int cellZ = 0; cellZ < WorldDepth; ++cellZ) {
                const float dx = static_cast<float>(x - cellX);
                const float dj = static_cast<float>(layer - cellLayer);
                const float dz = static_cast<float>(z - cellZ);
                if (radius > std::sqrt(dx * dx + dj * dj + dz * dz))
                    BlockGrid[cellX][cellLayer][cellZ] = 0;
            }
}

enum class CraterWay {
    EveryCellWithWholePasses,  // every cell tested, then both whole-grid passes
    WithWholePasses,           // CarveCrater, UpdateExposure, UpdateShadows
    Incremental,               // UpdateDerivedMaps(CarveCrater(...))
};

// The processor time of this thread, in seconds. Craters are timed by it
// rather than by the wall clock, so that a busy machine that takes the
// processor away in mid-crater does not count against the crater.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Craters in a row on the restored terrain, timed together (manual time, in
// processor seconds of this thread) so that reading the clock, a system call
// of about a microsecond, does not weigh on the small ones; the restore is
// left out, since pausing the benchmark's timers costs more than a crater.
constexpr int CratersPerSample = 8;

template <CraterWay Way>
void CarveOne(const Centre& c, float radius)
{
    if constexpr (Way == CraterWay::EveryCellWithWholePasses) {
        CarveCraterEveryCell(c.X, c.Layer, c.Z, radius);
        UpdateExposure();
        UpdateShadows();
    } else if constexpr (Way == CraterWay::WithWholePasses) {
        CarveCrater(c.X, c.Layer, c.Z, radius);
        UpdateExposure();
        UpdateShadows();
    } else {
        UpdateDerivedMaps(CarveCrater(c.X, c.Layer, c.Z, radius));
    }
}

// One iteration is one sample of CratersPerSample craters; the figures are
// per crater.
template <CraterWay Way>
void BM_Crater(benchmark::State& state)
{
    const float radius = static_cast<float>(state.range(0));
    const std::vector<Centre> centres = Centres(radius > 3.0f);
    std::size_t next = 0;
    for (auto _ : state) {
        Terrain().Restore();
        const double start = ThreadSeconds();
        for (int i = 0; i < CratersPerSample; ++i)
            CarveOne<Way>(centres[next++ % centres.size()], radius);
        state.SetIterationTime((ThreadSeconds() - start) / CratersPerSample);
    }
    TakeWorldChanges();
}
BENCHMARK(BM_Crater<CraterWay::EveryCellWithWholePasses>)
    ->Name("BM_CraterEveryCellWithWholePasses")->Arg(3)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crater<CraterWay::WithWholePasses>)
    ->Name("BM_CraterWithWholePasses")->Arg(3)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crater<CraterWay::Incremental>)
    ->Name("BM_CraterIncremental")->Arg(3)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The console table, plus the milliseconds per call of every benchmark kept
// for the ratios printed at the end: the median when repeated, else the run.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double ms =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                Medians[name] = ms;
            else if (run.run_type == Run::RT_Iteration)
                Milliseconds[name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> Results() const
    {
        std::map<std::string, double> results = Milliseconds;
        for (const auto& [name, ms] : Medians)
            results[name] = ms;
        return results;
    }

private:
    std::map<std::string, double> Milliseconds;
    std::map<std::string, double> Medians;
};

void PrintRatios(const std::map<std::string, double>& ms)
{
    for (const char* radius : {"3", "10"}) {
        const auto incremental = ms.find(std::string("BM_CraterIncremental/") + radius + "/manual_time");
        const auto whole = ms.find(std::string("BM_CraterWithWholePasses/") + radius + "/manual_time");
        const auto everyCell = ms.find(std::string("BM_CraterEveryCellWithWholePasses/") + radius + "/manual_time");
        if (incremental == ms.end() || whole == ms.end() || everyCell == ms.end())
            continue;
        std::printf("crater radius %s, processor ms per crater: incremental %.4f ms; CarveCrater + whole passes %.4f ms (%.1fx); "
                    "every-cell crater + whole passes %.4f ms (%.1fx)\n",
                    radius, incremental->second, whole->second, whole->second / incremental->second,
                    everyCell->second, everyCell->second / incremental->second);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter.Results());
    return 0;
}
