// Where the game finds its data files. Owned by the shell; every loader asks
// here for the path of the file it reads.
//
// A data file keeps the name the game has always given it, relative to the
// working directory ("levels//canyon.txt", "bloom.sfx"). When the working
// directory has an entry of that name, that entry is the file: started from
// its data directory, as ./play does, the game reads what it always read.
// Otherwise the file is the one installed beside the executable, in
// <executable's directory>/../share/games/brimolund, so an installed, an
// unpacked and a relocated tree all find their data; no absolute path is
// compiled in. Files the game writes ("level.txt") are not data files: they
// stay in the working directory.
#pragma once

#include <string>

// The path to read for the data file `relative`: `relative` itself, or the
// installed copy. When neither exists, `relative` (the load then fails as a
// missing file does).
std::string DataPath(const std::string& relative);

// The installed data directory beside the executable, with a trailing '/';
// empty when the executable's own location cannot be read.
const std::string& InstalledDataDirectory();

// For tests: use `directory` (with or without a trailing '/') as the
// installed data directory instead of the one beside the executable.
void SetInstalledDataDirectory(const std::string& directory);
