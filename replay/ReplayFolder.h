// Where recordings are kept, what they are called, and how many are kept.
// Owned by the replay library; the writer opens its files here.
//
// The folder is $XDG_STATE_HOME/brimolund/replays/, or, when XDG_STATE_HOME
// is unset, empty or not an absolute path (the XDG base directory rules
// ignore such a value), $HOME/.local/state/brimolund/replays/. Whatever of it
// is missing is created with mode 0700. Each match gets one file named by its
// local start time and map, "2026-12-17T11-30-05-canyon.replay"; when that
// name is taken, "-2", "-3" ... go before ".replay". The newest
// KeptReplays recordings are kept; older ones are removed.
#pragma once

#include <cstddef>
#include <ctime>
#include <iosfwd>
#include <string>

constexpr std::size_t KeptReplays = 20;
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

// Removes all but the newest `keep` recordings of `folder`: the entries whose
// names IsReplayFileName takes and that are regular files, never followed
// through a link; nothing else is touched. Newest by the start time in the
// name, then by the number. A failure to list or remove says one line on
// `report`.
void PruneReplays(const std::string& folder, std::size_t keep, std::ostream& report);
