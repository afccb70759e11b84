// Writes the four sound effects of the game into <data dir>/sounds.
// Usage: make_sounds <data dir>
#include "sounds/SoundRecipes.h"

#include <filesystem>
#include <fstream>
#include <iostream>

// Writes each effect from sounds::AllEffects into <data dir>/sounds as a WAVE file under the
// effect's own name, creating the folder first and replacing any old file. A file that cannot be
// written is reported, and the remaining effects are still written; the exit status is then 1, or
// 2 when the folder argument is missing.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: make_sounds <data dir>\n";
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "sounds";
    std::filesystem::create_directories(dir);
    int status = 0;
    for (const sounds::Effect& effect : sounds::AllEffects()) {
        std::ofstream out(dir / effect.File, std::ios::binary | std::ios::trunc);
        const std::string bytes = sounds::WaveFile(effect.Samples);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "cannot write " << (dir / effect.File) << "\n";
            status = 1;
        }
    }
    return status;
}
