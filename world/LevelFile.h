// Level files: the whole BlockGrid as 140,000 whitespace-separated integers,
// x outermost, then the layer, then z. Reading and writing them is owned here;
// nothing else touches the files.
#pragma once

#include <functional>
#include <string>

// The file SaveLevel writes, in the working directory, and the start of the
// name of the file beside it that each save creates, writes and renames over
// it ("level.txt." and six random characters).
inline constexpr const char* SavedLevelPath = "level.txt";
inline constexpr const char* SavedLevelScratchPrefix = "level.txt.";

// Reads a level file into BlockGrid, number by number in grid order, as
// formatted extraction of ints from a text stream would: signs and any
// whitespace are accepted, numbers beyond the 140,000th are ignored, and from
// the first failed extraction on (end of file, a word, a number outside the
// 32-bit range) every remaining cell receives the last number read. Values
// outside 0..3 are stored as read. The file is read through ReadDataFile: only
// a regular file of at most MaxLevelFileBytes is read. When not a single
// number can be read (no such file, not a regular file, too large, empty, a
// word first) BlockGrid is left as it was and one line naming the file goes to
// the error stream. Touches no other grid.
void LoadLevel(const std::string& path);

// Writes BlockGrid to "level.txt" in the working directory: every cell in
// decimal followed by one space, no line breaks. The text goes to a file of
// a fresh name beside it, created exclusively (an existing entry of that name,
// a link included, is never opened or followed), flushed to the disk, and
// renamed over "level.txt"; then the directory is flushed too. So a failed
// save (read-only directory, full disk), a crash or a power cut leaves either
// the old or the new "level.txt", whole, and a link planted as "level.txt" is
// replaced, never written through. Of a run of consecutive failed saves only
// the first writes a line to the error stream. Called in every frame while F1
// is held.
void SaveLevel();

// For tests: where the six random characters of a scratch name come from
// (the kernel's random numbers unless set; an empty function restores them),
// so that a test can plant an entry at the very name a save will try.
void SetScratchSuffixForTests(std::function<std::string()> suffix);
