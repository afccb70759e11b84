// The command line's two ways with a recorded match (match/MatchReplay.h):
// checking it without a window, and playing it back in one. Owned by the
// entry point.
#pragma once

#include <iosfwd>
#include <string>

// --check-replay: reads the recording (one line on `report` and 2 when it is
// unreadable or refused; a recording cut short is replayed up to its cut,
// which `report` says), replays it and prints on `out` either
// "replay ok: N frames, <winner or cut short>" (0) or the first frame that
// differs and what differs (1). A recording made by another build is said on
// `report` and checked all the same. Needs no window and no display.
int CheckReplayFile(const std::string& path, std::ostream& out, std::ostream& report);

// --replay: reads the recording as the check does (2 and one line when it is
// refused), then opens the game's window and plays it back; 0 at its end or
// when the window is closed; 1 without a display.
int PlayReplayFile(const std::string& path);
