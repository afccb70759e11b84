// The command line's two ways with a recorded match (match/MatchReplay.h):
// checking it without a window, and playing it back in one. Owned by the
// entry point.
#pragma once

#include <iosfwd>
#include <string>

// --check-replay: reads the recording through (one line on `report` and 2
// when it is unreadable, damaged or refused; a cut recording, what a crash
// or a kill leaves, is said on `report` and replayed up to its cut), replays
// it and prints on `out` either "replay ok: N frames, <how it ends>" (0),
// the ending being "Player Wins", "Bot2 Wins" ..., "closed" (the close box,
// Escape or a signal), "recording full" or "cut at frame N"; or the first
// frame that differs and what differs (1). After "replay ok", one line a
// place: "<name>: <human|bot>, <N> shots, <N> blasts, <N> hits taken,
// health <H>", or for a place a guest left or joined, who played it until
// when, then its figures ("Player 2: human until 0:41, then Bot1; 12 shots,
// ..."; ReplayCheck::Statistics). The bullets the check leaves in flight
// are freed. A recording made by another build
// is said on `report` and checked all the same. Needs no window and no
// display; reading takes a few MB of memory whatever the recording's size.
int CheckReplayFile(const std::string& path, std::ostream& out, std::ostream& report);

// --replay: reads the recording as the check does (2 and one line when it is
// refused), then opens the game's window and plays it back; 0 at its end or
// when the window is closed; 1 without a display.
int PlayReplayFile(const std::string& path);

// The playback's window title.
constexpr const char* ReplayWindowTitle = "Quarrendel (replay)";
