// Recordings for the replay tests: start states of the three maps and of
// made-up worlds, frames of every kind (pauses that make runs, people in
// several places), files made by the writer and taken apart into their
// records (to break one of them), comparison of recordings, and the
// environment and file-size tricks the writer's failures need.
#pragma once

#include "WholeRecording.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecording.h"
#include "replay/ReplayRecords.h"
#include "support/TestSupport.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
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
// picture too, events of every type and random numbers in some, state digests
// in most frames of play, world digests every 60th, frame times of whole
// microseconds and of other values; people in places 1 to 3 now and then
// (frames 100 to 169 of every 200). Frames 60 to 98 of every 200 are a pause
// (SamplePaused): a P at its start, one state digest early in it, then
// frames that read nothing new, of 1 ms each, which the writer runs together.
std::vector<ReplayFrame> SampleFrames(std::size_t count, unsigned seed = 1);
// Whether frame i of SampleFrames is paused; `count` of them.
std::vector<bool> SamplePaused(std::size_t count);

// A recording of the sample header for `map`, as a test means to write it.
WholeRecording SampleRecording(const std::string& map, const ReplayStart& start,
                               const std::vector<ReplayFrame>& frames, std::optional<ReplayEnd> end);

// The bytes of a file the writer made of `recording` (paused where `paused`
// says); the writer must say nothing.
std::vector<std::uint8_t> WrittenBytes(const WholeRecording& recording, const std::vector<bool>& paused = {});

// One record of a file: where its head starts, its kind, the length its head
// states, and for a frame block its first frame and frame count.
struct RecordSpan {
    std::size_t At = 0;
    std::uint8_t Kind = 0;
    std::size_t Length = 0;
    std::uint32_t FirstFrame = 0;
    std::uint32_t Frames = 0;
    std::size_t End() const { return At + RecordFrameBytes + Length; }
};
// The records of a whole file, walked by the lengths their heads state.
std::vector<RecordSpan> RecordSpans(const std::vector<std::uint8_t>& bytes);

// A file's records as payloads, to be assembled with their checksums.
struct ReplayPieces {
    std::vector<std::uint8_t> Preamble;
    std::vector<std::uint8_t> Header;
    std::vector<std::uint8_t> Start;
    std::vector<std::vector<std::uint8_t>> Blocks;
    std::optional<std::vector<std::uint8_t>> End;
};
ReplayPieces PiecesOf(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> Assemble(const ReplayPieces& pieces);

// A frame block's payload of these frames, one entry each (no runs),
// starting at frame `first`.
std::vector<std::uint8_t> FrameBlock(std::uint32_t first, const std::vector<ReplayFrame>& frames);

// Hand-made entries of a block as FrameStreams joins them: the heads, the
// frame times (each written as a zigzag varint, its first byte in the
// time-low stream and the others in the time-high one), the pointers' bytes
// and the rest.
std::vector<std::uint8_t> JoinedEntries(const std::vector<std::uint8_t>& heads, const std::vector<std::int64_t>& times,
                                        const std::vector<std::uint8_t>& pointers, const std::vector<std::uint8_t>& rest);

// A start payload of these raw (inflated) bytes.
std::vector<std::uint8_t> PackStart(const std::vector<std::uint8_t>& raw);

// The raw bytes of an empty world's start: blocks, three empty tint slots,
// then what `tail` holds (bullets and camera).
std::vector<std::uint8_t> EmptyWorldRaw(const std::vector<std::uint8_t>& tail);

// The whole microseconds a frame of a recording lasts (its time must be
// one).
std::int64_t FrameMicroseconds(const ReplayFrame& frame);

// When BRIMOLUND_REPLAY_SEEDS names a folder, puts a copy of these bytes
// there under `name`: bench/fuzz/run-replay-fuzz seeds the fuzz target with
// the recordings the tests write.
void KeepAsFuzzSeed(const std::string& name, const std::vector<std::uint8_t>& bytes);
void KeepAsFuzzSeed(const std::string& name, const std::filesystem::path& recording);

// Whether two frames hold the same values, bit for bit.
bool SameFrame(const ReplayFrame& a, const ReplayFrame& b);
// Gtest expectations that two recordings hold the same values, bit for bit
// (tints of solid cells only; `b` must give empty cells {0, 0, 0}); the
// outcome and line are not compared.
void ExpectSameRecording(const WholeRecording& a, const WholeRecording& b);
void ExpectSameStart(const ReplayStart& a, const ReplayStart& b);

// 11:30:05 on 17 Dec 2026, in UTC: the start of the replay folder's
// sample recordings.
std::time_t SampleTime();

// The local time zone is UTC while alive.
class UtcZone {
public:
    UtcZone() { ::tzset(); }
    ~UtcZone() { ::tzset(); }

private:
    ScopedEnv Zone{"TZ", "UTC"};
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
