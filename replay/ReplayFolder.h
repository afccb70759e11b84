// Where recordings are kept, what they are called, and how many are kept.
// Owned by the replay library; the writer opens its files here.
//
// The folder is $XDG_STATE_HOME/brimolund/replays/, or, when XDG_STATE_HOME
// is unset, empty or not an absolute path (the XDG base directory rules
// ignore such a value), $HOME/.local/state/brimolund/replays/. Whatever of it
// is missing is created with mode 0700. Each match gets one file named by its
// local start time and map, "2026-12-17T11-30-05-canyon.replay"; when that
// name is taken, "-2", "-3" ... go before ".replay". When a recording starts,
// the folder is pruned (PruneReplays): the newest KeptReplays recordings of
// matches of at least LongMatchSeconds of play are kept, and as many of
// shorter ones besides, so that quick starts and quits never push a real
// match out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>

constexpr std::size_t KeptReplays = 20;
constexpr double LongMatchSeconds = 10.0;
// The highest suffix tried before the recording gives up on a name.
constexpr int MaxReplayNameNumber = 99;

// The folder path (no trailing '/'), from the environment; empty when neither
// XDG_STATE_HOME nor HOME gives one, with the reason in `why`.
std::string ReplayFolderPath(std::string& why);

// Creates `folder` and whatever above it is missing, each with mode 0700;
// false with the reason in `why` when it is not a folder in the end.
bool MakeReplayFolder(const std::string& folder, std::string& why);

// The file name of a recording that started at `start` (local time) on
// `map`: number 1 gives no suffix, 2 and on give "-<number>".
std::string ReplayFileName(std::time_t start, const std::string& map, int number);

// The names ReplayFileName gives, and only those: "YYYY-MM-DDTHH-MM-SS-",
// 1 to 32 letters a to z, an optional "-<number>" (2 and on, no leading 0),
// ".replay".
bool IsReplayFileName(const std::string& name);

// Prunes `folder`: of the recordings of matches with at least
// LongMatchSeconds of play (RecordedPlaySeconds: by their end record, or,
// for a recording cut by a crash or a kill, by its frames; one that cannot
// be read, or not within the bounds below, counts as long, as it may hold a
// long match), the newest `keep` stay, and so do the newest `keep` of the
// shorter ones;
// the rest are removed. Newest by the time a file was last written (never by
// its name, which a changed clock or time zone can put in any order); a file
// written later than `now` (the clock has been set back since) counts as
// older than every other. Never removed: `own` (the recording just started),
// a recording that another writer holds locked (a second copy of the game
// recording), anything whose name IsReplayFileName does not take or that is
// not a regular file (never followed through a link). A failure to list or
// remove says one line on `report`.
void PruneReplays(const std::string& folder, std::size_t keep, const std::string& own, std::ostream& report,
                  std::time_t now = std::time(nullptr));

// The seconds of play a recording holds (paused frames not counted): what
// its end record states, read from the file's last bytes; for a recording
// without a whole end record (cut by a crash, a kill or a power loss), its
// frames' durations added up as the end record's would be, frames of a pause
// told by their events (PausedInFrame), a run taken whole. The count stops
// once it reaches `enough`: a result of at least `enough` says only that
// much. -1 when the file is refused, or when telling would take more than
// MostFramesCounted frames, MostBlocksCounted frame blocks or
// MostBytesUnpacked bytes of entries (a crafted file of billions of tiny
// frames), so that pruning stays quick whatever the folder holds: a few
// milliseconds a file. A match's first 10 s of play take a few thousand
// frames and about ten blocks even at 1,000 frames a second; only a short
// match cut after a long pause full of movement may need more, and it is
// kept.
double RecordedPlaySeconds(int file, double enough = LongMatchSeconds);
constexpr std::uint64_t MostFramesCounted = 65536;
constexpr std::size_t MostBlocksCounted = 256;
constexpr std::uint64_t MostBytesUnpacked = 1u << 20;
