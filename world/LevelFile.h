// Level files: the whole BlockGrid as 140,000 whitespace-separated integers,
// x outermost, then the layer, then z. Reading and writing them is owned here;
// nothing else touches the files.
#pragma once

#include <string>

// The file SaveLevel writes, in the working directory, and the file beside it
// that each save writes first and then renames over it.
inline constexpr const char* SavedLevelPath = "level.txt";
inline constexpr const char* SavedLevelScratchPath = "level.txt.new";

// Reads a level file into BlockGrid, number by number in grid order, as
// formatted extraction of ints from a text stream would: signs and any
// whitespace are accepted, numbers beyond the 140,000th are ignored, and from
// the first failed extraction on (end of file, a word, a number outside the
// 32-bit range) every remaining cell receives the last number read. Values
// outside 0..3 are stored as read. When not a single number can be read (no
// such file, unreadable, empty, a word first) BlockGrid is left as it was and
// one line naming the file goes to the error stream. Touches no other grid.
void LoadLevel(const std::string& path);

// Writes BlockGrid to "level.txt" in the working directory: every cell in
// decimal followed by one space, no line breaks. The text goes in one write to
// "level.txt.new", which is then renamed over "level.txt", so a failed save
// (read-only directory, full disk) leaves the previous "level.txt" whole. Of a
// run of consecutive failed saves only the first writes a line to the error
// stream. Called in every frame while F1 is held.
void SaveLevel();
