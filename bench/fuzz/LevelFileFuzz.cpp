// Fuzz target of the level reader. Each input is read twice: by the number
// reader in pieces of a size taken from the input, and by LoadLevel from a
// file; both must give what int extraction from a text stream gives, with the
// last good value repeated after the first failure, and a file without any
// number must leave the grid as it was.
#include "world/LevelFile.h"
#include "world/LevelNumbers.h"
#include "world/WorldGrids.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::int32_t> StreamCells(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::int32_t> cells;
    int value = 0;
    while (static_cast<int>(cells.size()) < WorldCells && in >> value)
        cells.push_back(value);
    return cells;
}

const std::string& ScratchFile()
{
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/brimolund-fuzz-level-" + std::to_string(getpid()) + ".txt";
    }();
    return path;
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "level reader mismatch: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (AllocateWorldGrids(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::int32_t> expected = StreamCells(text);

    // The reader alone, in pieces of 1 to 64 bytes.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
    std::vector<std::int32_t> cells(WorldCells, 0);
    LevelNumberReader reader(cells.data(), WorldCells);
    for (std::size_t at = 0; at < size && reader.Wanting(); at += piece)
        reader.Feed(text.data() + at, std::min(piece, size - at));
    reader.Finish();
    cells.resize(static_cast<std::size_t>(reader.Count()));
    Check(cells == expected, "pieces");

    // LoadLevel through a file, over a grid holding a marker pattern.
    std::int32_t* grid = &BlockGrid[0][0][0];
    for (int i = 0; i < WorldCells; ++i)
        grid[i] = i * 7 - 3;
    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    Check(file != nullptr, "scratch file");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    LoadLevel(ScratchFile());
    std::remove(ScratchFile().c_str());  // no file left behind when the run ends
    for (int i = 0; i < WorldCells; ++i) {
        const std::int32_t want = expected.empty() ? i * 7 - 3
                                  : i < static_cast<int>(expected.size()) ? expected[i]
                                                                           : expected.back();
        Check(grid[i] == want, "LoadLevel");
    }
    return 0;
}
