// Where the game finds its data files, and the one way it reads them. Owned by
// the shell; every loader reads its file through ReadDataFile.
//
// A data file keeps the name the game has always given it ("levels//canyon.txt",
// "bloom.sfx"), relative to one data directory, chosen once at start-up
// (ChooseDataDirectory) and never per file:
//   1. BRIMOLUND_DATA_DIR, when it names a readable directory (tests,
//      development, a player's own modified copy of the data);
//   2. the installed data beside the executable,
//      <executable's directory>/../share/games/brimolund, so an installed, an
//      unpacked and a relocated tree all find their data;
//   3. the source tree's data/ of the build that made the executable, when
//      that build compiled it in (a build tree's game, its tests and its
//      benchmarks, started from anywhere).
// The working directory is never looked in: a file there that bears a data
// file's name does not replace it. Files the game writes ("level.txt") are
// not data files: they stay in the working directory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The path to read for the data file `relative`: the data directory followed
// by `relative`. An absolute path is its own.
std::string DataPath(const std::string& relative);

// The data directory, with a trailing '/': chosen on first use from the
// environment and the executable's place (ChooseDataDirectory, saying its
// line on the error stream) unless set before.
const std::string& DataDirectory();

// Where each candidate is, and the choice among them: BRIMOLUND_DATA_DIR's
// value (null when unset), the installed directory and the build tree's
// (empty when not compiled in). A value that is not a readable directory is
// one line on `report`, and the choice goes on without it; the installed
// directory is taken silently; any other choice is said in one line. When no
// candidate is a directory, the installed one is taken (every load then
// fails as a missing file does) and that is said too.
std::string ChooseDataDirectory(const char* environmentValue, const std::string& installed,
                                const std::string& buildTree, std::ostream& report);

// The installed data directory beside the executable, with a trailing '/';
// empty when the executable's own location cannot be read.
std::string InstalledDataDirectory();

// The source tree's data directory compiled into this build, or empty.
std::string BuildTreeDataDirectory();

// For tests: use `directory` (with or without a trailing '/') as the data
// directory from now on.
void SetDataDirectory(const std::string& directory);

// The largest data file of each kind that the game reads; a larger one is
// refused before anything is read, as a missing file would be.
//
// A level holds 140,000 numbers; written as widely as a number can be
// ("-2147483648 ") it takes 1.68 MB, and the game's own take 280 KB. The bound
// leaves room for hand-made files with generous whitespace.
constexpr std::size_t MaxLevelFileBytes = 16u << 20;
// A picture of the largest size the game accepts (see PictureCheck.h), 4096 x
// 4096 in RGBA, takes 64 MiB stored without compression; the game's own
// pictures take under 400 KB.
constexpr std::size_t MaxPictureFileBytes = 64u << 20;
// The font is a Latin face of 264 KB; even a whole CJK face stays below this.
constexpr std::size_t MaxFontFileBytes = 32u << 20;
// A sound effect: about 95 s of 16-bit stereo at 44.1 kHz, far beyond the
// game's own (under 2 s each, 150 KB at most); see WavDecoder.h for the
// bound on the decoded length.
constexpr std::size_t MaxSoundFileBytes = 16u << 20;
// A fragment shader is a page of text (the bloom effect's is under 2 KB).
constexpr std::size_t MaxShaderFileBytes = 1u << 20;

// Reads the data file `name` (looked up with DataPath) whole, as bytes.
// Only a regular file is read (a link to one is followed); a directory, a
// FIFO, a device or a socket is refused without waiting for it (it is opened
// with O_NONBLOCK and checked on the opened descriptor), and so is a file
// larger than maxBytes. The read takes at most the size the file had when it
// was opened. On any refusal or error one line naming the file and the reason
// goes to the error stream and the result is empty (std::nullopt); an empty
// regular file gives an empty vector.
std::optional<std::vector<char>> ReadDataFile(const std::string& name, std::size_t maxBytes);

// The same, saying its line on `report` instead: the loaders that hand the
// bytes to SFML say it on SFML's error stream, where SFML says its own.
std::optional<std::vector<char>> ReadDataFile(const std::string& name, std::size_t maxBytes,
                                              std::ostream& report);

// Opens the regular file at `path` (not looked up: the caller's own path) for
// reading as ReadDataFile does: a link to one is followed, anything else is
// refused without waiting, and so is a file larger than maxBytes. The open
// descriptor (close-on-exec) and the file's size, or -1 with the reason in
// `problem`. Reads through the descriptor go through ReadOpenedFile.
int OpenRegularFile(const std::string& path, std::size_t maxBytes, std::size_t& size, std::string& problem);
// One read from such a descriptor (the test's call when set), retried when a
// signal interrupts it: the bytes read, 0 at the end, -1 on an error (errno).
ssize_t ReadOpenedFile(int file, void* buffer, std::size_t bytes);

// For tests: the call with which ReadDataFile reads the opened file (::read
// unless set; nullptr restores it), so that a test can make the file shrink
// between two reads, or a read fail or be interrupted.
using DataFileReadCall = ssize_t (*)(int file, void* buffer, std::size_t bytes);
void SetDataFileReadForTests(DataFileReadCall read);
