// Recordings for the replay tests: start states of the three maps and of
// made-up worlds, frames of every kind, a recording's pieces put together by
// hand (to break one of them), comparison of recordings, and the
// environment, file-size and mount tricks the writer's failures need.
#pragma once

#include "replay/ReplayReader.h"
#include "replay/ReplayRecording.h"
#include "replay/ReplayRecords.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

ReplayHeader SampleHeader(const std::string& map = "canyon");

// The state a match on this map ("canyon", "ice", "island") starts from,
// prepared as the game prepares it (rand seeded with `seed`), with a few
// bullets and a camera.
ReplayStart MapStart(const std::string& map, unsigned seed = 1);

// A made-up world: every cell empty but those of `solid` (cell index, block).
ReplayStart EmptyStart(const std::vector<std::pair<std::size_t, std::int32_t>>& solid = {});

// `count` frames of every kind: keys, buttons, a pointer wandering outside the
// picture too, events and random numbers in some, world digests every 120th,
// frame times of whole microseconds and of other values.
std::vector<ReplayFrame> SampleFrames(std::size_t count, unsigned seed = 1);

// A file's records as payloads, to be assembled with their checksums.
struct ReplayPieces {
    std::vector<std::uint8_t> Preamble;
    std::vector<std::uint8_t> Header;
    std::vector<std::uint8_t> Start;
    std::vector<std::vector<std::uint8_t>> Blocks;
    std::optional<std::vector<std::uint8_t>> End;
};
ReplayPieces SamplePieces(const ReplayStart& start, const std::vector<ReplayFrame>& frames);
std::vector<std::uint8_t> Assemble(const ReplayPieces& pieces);

// A start payload of these raw (inflated) bytes.
std::vector<std::uint8_t> PackStart(const std::vector<std::uint8_t>& raw);

// The raw bytes of an empty world's start: blocks, three empty tint slots,
// then what `tail` holds (bullets and camera).
std::vector<std::uint8_t> EmptyWorldRaw(const std::vector<std::uint8_t>& tail);

// When BRIMOLUND_REPLAY_SEEDS names a folder, puts a copy of these bytes
// there under `name`: bench/fuzz/run-replay-fuzz seeds the fuzz target with
// the recordings the tests write.
void KeepAsFuzzSeed(const std::string& name, const std::vector<std::uint8_t>& bytes);
void KeepAsFuzzSeed(const std::string& name, const std::filesystem::path& recording);

// Gtest expectations that two recordings hold the same values, bit for bit
// (tints of solid cells only; `b` must give empty cells {0, 0, 0}).
void ExpectSameRecording(const ReplayRecording& a, const ReplayRecording& b);
void ExpectSameStart(const ReplayStart& a, const ReplayStart& b);

// Sets (or, with nullptr, unsets) an environment variable while alive.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string Name;
    std::optional<std::string> Previous;
};

// Files of this process may grow to no more than `bytes` while alive (writes
// beyond fail with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit Previous{};
    void (*PreviousHandler)(int) = nullptr;
};

