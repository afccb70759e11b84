#include "world/LevelFile.h"

#include "world/LevelNumbers.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The grid is one contiguous block in level-file order (x, layer, z).
std::int32_t* BlockCells() { return GridCells(BlockGrid); }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The size of one read; a level file is about 280 KB.
constexpr std::size_t ReadPieceBytes = 64 * 1024;

// The longest text of one cell: "-2147483648" and its space.
constexpr std::size_t LongestCellText = 12;

// True while the saves fail, so that a run of failures is reported once.
bool SaveFailing = false;

void ReportSaveFailure(const char* what, int error)
{
    if (!SaveFailing)
        std::fprintf(stderr, "Cannot save the level to \"%s\": %s (%s)\n", SavedLevelPath,
                     what, std::strerror(error));
    SaveFailing = true;
}

// The whole grid as level text, in a buffer kept for the next save.
std::string_view FormatLevel()
{
    static std::vector<char> text(WorldCells * LongestCellText);
    char* out = text.data();
    char* const limit = text.data() + text.size();
    const std::int32_t* cells = BlockCells();
    for (int i = 0; i < WorldCells; ++i) {
        const std::int32_t value = cells[i];
        if (value >= 0 && value <= 9)
            *out++ = static_cast<char>('0' + value);
        else
            out = std::to_chars(out, limit, value).ptr;
        *out++ = ' ';
    }
    return std::string_view(text.data(), static_cast<std::size_t>(out - text.data()));
}

}  // namespace

void LoadLevel(const std::string& path)
{
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        std::fprintf(stderr, "Level file \"%s\" cannot be opened (%s); the world is left as it was\n",
                     path.c_str(), std::strerror(errno));
        return;
    }
    // Numbers go straight into the grid: until the first one is read nothing
    // has been written, so a file without numbers leaves the grid as it was.
    LevelNumberReader reader(BlockCells(), WorldCells);
    std::vector<char> piece(ReadPieceBytes);
    while (reader.Wanting()) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
        if (got == 0)
            break;  // end of file or a read error: both end the extraction
        reader.Feed(piece.data(), got);
    }
    reader.Finish();
    const int count = reader.Count();
    if (count == 0) {
        std::fprintf(stderr, "Level file \"%s\" holds no number; the world is left as it was\n",
                     path.c_str());
        return;
    }
    std::int32_t* cells = BlockCells();
    for (int i = count; i < WorldCells; ++i)
        cells[i] = cells[count - 1];
    NoteWorldChange(WholeWorld());
}

void SaveLevel()
{
    // Formatted before the scratch file is opened, so that nothing can leave
    // it half-written except a failing write, which is then removed.
    const std::string_view text = FormatLevel();
    std::FILE* file = std::fopen(SavedLevelScratchPath, "wb");
    if (!file) {
        ReportSaveFailure("cannot create the new file", errno);
        return;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);  // the one write below is the buffer
    errno = 0;
    const std::size_t put = std::fwrite(text.data(), 1, text.size(), file);
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (put != text.size() || !closed) {
        ReportSaveFailure("cannot write the new file", put != text.size() ? writeError : errno);
        std::remove(SavedLevelScratchPath);
        return;
    }
    if (std::rename(SavedLevelScratchPath, SavedLevelPath) != 0) {
        ReportSaveFailure("cannot replace the old file", errno);
        std::remove(SavedLevelScratchPath);
        return;
    }
    SaveFailing = false;
}
