// The values a match draws from the C library's rand(): every one goes
// through GameRand, so that a recording can keep them and a replay can give
// them back. Owned by the shell; the bots draw their spread here. (The map
// recipes' tints draw from rand() before a match starts; the recording keeps
// the tints themselves.)
#pragma once

#include <functional>

// rand(), or the replay's next value while RandomSource is set; either way
// RandomDrawn, when set, sees the value.
int GameRand();

// When set, gives the values in place of rand() (playing a recording back).
extern std::function<int()> RandomSource;
// When set, sees every value drawn (recording).
extern std::function<void(int)> RandomDrawn;
