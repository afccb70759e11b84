// Writes the three level files of the game into <data dir>/levels, after
// checking that each can be walked from every start to every other.
// Usage: make_levels <data dir> [preview dir]
#include "levels/LevelBuilders.h"
#include "levels/LevelPreview.h"

#include <filesystem>
#include <iostream>

namespace {

// One map to produce: the file name stem, its builder, and the palette that only the preview uses.
struct MapOutput {
    const char* Name;
    levels::Level (*Build)();
    levels::Palette Colours;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: make_levels <data dir> [preview dir]\n";
        // Exit status 2 is kept apart from status 1, which marks failed checks or writes.
        return 2;
    }
    const std::filesystem::path dataDir = argv[1];
    std::filesystem::create_directories(dataDir / "levels");
    const MapOutput maps[] = {
        {"canyon", levels::BuildCanyon, {{{0, 0, 0}, {0.61f, 0.35f, 0.24f}, {0.0f, 0.4f, 0.0f}, {0.4f, 0.4f, 0.4f}}}},
        {"ice", levels::BuildIce, {{{0, 0, 0}, {0.9f, 0.9f, 0.9f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f}}}},
        {"island", levels::BuildIsland, {{{0, 0, 0}, {0.0f, 0.6f, 0.0f}, {0.89f, 0.66f, 0.48f}, {0.0f, 0.0f, 0.5f}}}},
    };
    int status = 0;
    for (const MapOutput& map : maps) {
        const levels::Level level = map.Build();
        const std::string faults = levels::WalkingFaults(level);
        // Walking faults do not stop the file from being written; they only make the exit status
        // 1, so every map is still built, written and reported.
        if (!faults.empty()) {
            std::cerr << map.Name << ":\n" << faults;
            status = 1;
        }
        const std::filesystem::path path = dataDir / "levels" / (std::string(map.Name) + ".txt");
        if (!level.WriteFile(path.string())) {
            std::cerr << "cannot write " << path << "\n";
            status = 1;
        }
        if (argc > 2) {
            // The result of WritePreview is ignored, so a failed preview leaves the exit status
            // unchanged.
            std::filesystem::create_directories(argv[2]);
            levels::WritePreview(level, map.Colours,
                                 (std::filesystem::path(argv[2]) / (std::string(map.Name) + ".png")).string());
        }
    }
    // 0 only when every map passed the walking check and was written.
    return status;
}
