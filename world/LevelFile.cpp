#include "world/LevelFile.h"

#include "platform/DataFiles.h"
#include "world/LevelNumbers.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The grid is one contiguous block in level-file order (x, layer, z).
std::int32_t* BlockCells() { return GridCells(BlockGrid); }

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

// Six characters for a scratch name, from the kernel's random numbers (the
// game's own rand() sequence is not touched: the tints and the bots use it).
std::string RandomSuffix()
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::uint64_t fallback = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
                                    static_cast<std::uint64_t>(std::time(nullptr));
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        fallback = fallback * 6364136223846793005u + 1442695040888963407u;
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(fallback >> (8 * i + 8));
    }
    std::string suffix;
    for (const unsigned char byte : bytes)
        suffix += Letters[byte % (sizeof Letters - 1)];
    return suffix;
}

// Where a scratch name's random part comes from: RandomSuffix, or a test's.
std::function<std::string()>& ScratchSuffix()
{
    static std::function<std::string()> suffix = RandomSuffix;
    return suffix;
}

// Creates a file of a fresh name beginning with SavedLevelScratchPrefix in the
// working directory, exclusively: O_EXCL fails on any existing entry, a link
// included, so the save never writes into a file it did not create. The mode
// is the one fopen would give (0666 less the umask). Returns the descriptor
// and the name, or -1 with errno set.
int CreateScratchFile(std::string& name)
{
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        name = std::string(SavedLevelScratchPrefix) + ScratchSuffix()();
        const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST)
            return file;
    }
    return -1;  // errno is EEXIST
}

// Writes all of text; 0, or the errno of the write that failed.
int WriteWhole(int file, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = ::write(file, text.data(), text.size());
        if (put > 0)
            text.remove_prefix(static_cast<std::size_t>(put));
        else if (put == 0)
            return ENOSPC;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Makes the rename itself durable. A file system that cannot sync a
// directory has nothing more to flush; the save has succeeded either way.
void SyncWorkingDirectory()
{
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    static_cast<void>(::fsync(directory));
    ::close(directory);
}

}  // namespace

void LoadLevel(const std::string& path)
{
    const std::optional<std::vector<char>> text = ReadDataFile(path, MaxLevelFileBytes);
    if (!text)
        return;  // ReadDataFile has said why
    // Numbers go straight into the grid: until the first one is read nothing
    // has been written, so a file without numbers leaves the grid as it was.
    LevelNumberReader reader(BlockCells(), WorldCells);
    reader.Feed(text->data(), text->size());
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
    // Formatted before the scratch file is created, so that nothing can leave
    // it half-written except a failing write, which then removes it.
    const std::string_view text = FormatLevel();
    std::string scratch;
    const int file = CreateScratchFile(scratch);
    if (file < 0) {
        ReportSaveFailure("cannot create the new file", errno);
        return;
    }
    int error = WriteWhole(file, text);
    if (error == 0 && ::fsync(file) != 0)
        error = errno;
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ReportSaveFailure("cannot write the new file", error);
        ::unlink(scratch.c_str());
        return;
    }
    // rename replaces the entry "level.txt" itself, whatever it is: a link
    // there is replaced, and what it pointed to is left alone.
    if (std::rename(scratch.c_str(), SavedLevelPath) != 0) {
        ReportSaveFailure("cannot replace the old file", errno);
        ::unlink(scratch.c_str());
        return;
    }
    SyncWorkingDirectory();
    SaveFailing = false;
}

void SetScratchSuffixForTests(std::function<std::string()> suffix)
{
    ScratchSuffix() = suffix ? std::move(suffix) : RandomSuffix;
}
