/*
 * Builds replay recordings and their pieces for the replay tests, then compares what comes back.
 * MapStart and EmptyStart give start states, SampleFrames gives seeded frames, and SampleRecording
 * puts them together. WrittenBytes runs that recording through the writer. RecordSpans and
 * PiecesOf split the resulting bytes into records so a test can change one, and Assemble joins
 * them again. FrameBlock, JoinedEntries, PackStart and EmptyWorldRaw make payloads by hand.
 * ExpectSameRecording and its helpers compare recordings bit for bit. FileSizeLimit and SampleTime
 * set the process limits and clock values that the writer's failure tests need.
 */
#include "ReplaySamples.h"

#include "platform/GameRandom.h"
#include "replay/FrameCoding.h"
#include "replay/ReplayBytes.h"
#include "replay/WorldStart.h"
#include "support/TestSupport.h"
#include "world/MapRecipes.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

namespace {

// Any name other than "ice" or "island" falls through to the canyon recipe, including a misspelled
// one.
const MapRecipe& RecipeOf(const std::string& map)
{
    if (map == "ice")
        return IceRecipe;
    if (map == "island")
        return IslandRecipe;
    return CanyonRecipe;
}

// Floats are compared by their bits, so 0.0f and -0.0f count as different values.
std::uint32_t Bits(float value) { return FloatBits(value); }

float Microseconds(std::int64_t microseconds)
{
    // The division is done in double and only the quotient is narrowed, so 16000 gives 0.016f.
    return static_cast<float>(static_cast<double>(microseconds) / 1.0e6);
}

// Where in SampleFrames' period of 200 frames a frame lies.
constexpr std::size_t SamplePeriod = 200;
// Frame 60 of each period is paused as well, but it is still made as a normal frame; frames 61 to
// 98 copy its input.
constexpr std::size_t PauseFrom = 60;   // a P press: paused from here
constexpr std::size_t PauseTo = 98;     // the last paused frame; the next one's P resumes
constexpr std::int64_t PausedMicroseconds = 1000;

// Reads four bytes little-endian: the loop starts at the highest byte, so bytes 01 00 00 00 give
// 1.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Masking keeps only the key and button bits the replay defines. Each call uses two values from
// `random`, which shifts every later frame of the sequence.
ReplayInput RandomInput(std::mt19937& random, std::int32_t x, std::int32_t y)
{
    ReplayInput input;
    input.Keys = static_cast<std::uint8_t>(random() & ReplayAllKeys);
    input.Buttons = static_cast<std::uint8_t>(random() & ReplayAllButtons);
    input.MouseX = x;
    input.MouseY = y;
    return input;
}

}  // namespace

ReplayHeader SampleHeader(const std::string& map)
{
    // Every field is fixed, so headers for the same map compare equal.
    return ReplayHeader{"0.1.0", "GNU 12.2.0 RelWithDebInfo", map, 1797507005, 50.0f, 50.0f};
}

ReplayStart MapStart(const std::string& map, unsigned seed)
{
    // The grids must exist before ApplyRecipe fills them.
    AllocateWorldGrids();
    {
        const ScopedWorkingDir inData(std::string(BRIMOLUND_SOURCE_DIR) + "/data");
        // Seeding before the recipe runs makes each seed give the same map every time.
        GameRandom.State = SeededRandomState(seed);
        ApplyRecipe(RecipeOf(map));
    }
    ReplayStart start;
    CaptureWorldStart(start);
    // The bullets and camera are set after CaptureWorldStart, so they replace whatever it
    // captured.
    start.Bullets = {{10.5f, 0.0f, 20.25f, 0.6f, 0.8f, 0}, {-3.0f, 1.0f, 99.0f, -1.0f, 0.0f, 3},
                     {50.0f, -4.0f, 50.0f, 0.0f, -1.0f, 2}};
    start.Camera = ReplayCamera{100.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 50.0f, 50.0f};
    return start;
}

ReplayStart EmptyStart(const std::vector<std::pair<std::size_t, std::int32_t>>& solid)
{
    ReplayStart start;
    // One block and one tint for each cell; cell indices in `solid` must be below WorldCells.
    start.Blocks.assign(WorldCells, 0);
    start.Tints.assign(WorldCells, Tint{0.0f, 0.0f, 0.0f});
    for (const auto& [cell, block] : solid) {
        start.Blocks[cell] = block;
        start.Tints[cell] = Tint{0.25f, 0.5f, 0.75f};
    }
    return start;
}

std::vector<bool> SamplePaused(std::size_t count)
{
    std::vector<bool> paused(count);
    for (std::size_t i = 0; i < count; ++i)
        paused[i] = i % SamplePeriod >= PauseFrom && i % SamplePeriod <= PauseTo;
    return paused;
}

std::vector<ReplayFrame> SampleFrames(std::size_t count, unsigned seed)
{
    // All values come from this one generator, in a fixed order. Adding, removing or reordering a
    // call changes every later frame for the same seed.
    std::mt19937 random(seed);
    std::vector<ReplayFrame> frames(count);
    std::int32_t mouseX = 400;
    std::int32_t mouseY = 300;
    for (std::size_t i = 0; i < count; ++i) {
        ReplayFrame& frame = frames[i];
        const std::size_t phase = i % SamplePeriod;
        // Phase is above 60 here, so i is at least 61 and frames[i - 1] always exists.
        if (phase > PauseFrom && phase <= PauseTo) {
            // Inside the pause: the input of the frame before, nothing else
            // read, one state digest early on.
            frame.Humans = frames[i - 1].Humans;
            frame.Inputs = frames[i - 1].Inputs;
            frame.FrameSeconds = Microseconds(PausedMicroseconds);
            if (phase == PauseFrom + 1)
                frame.StateDigest = (static_cast<std::uint64_t>(random()) << 32) | random();
            // The last frame gets a world digest even inside a pause, so every sample ends with
            // one.
            if (i + 1 == count)
                frame.WorldDigest = 99;
            continue;
        }
        // Whole microseconds as the clock gives them, and now and then values
        // it does not: zero, the smallest positive float, a long stall.
        const float odd[] = {0.0f, 1.0e-45f, 0.1f, 3.5f, 1.0e9f};
        // The pause-start time takes priority over the odd values. Otherwise i = 5 gets odd[0] and
        // i = 42 gets odd[1]. Any other frame gets between 16000 and 16699 µs.
        frame.FrameSeconds = phase == PauseFrom ? Microseconds(PausedMicroseconds)
                             : i % 37 == 5     ? odd[(i / 37) % 5]
                                               : Microseconds(16000 + random() % 700);
        // A random walk of at most 20 pixels each way per frame.
        mouseX += static_cast<std::int32_t>(random() % 41) - 20;
        mouseY += static_cast<std::int32_t>(random() % 41) - 20;
        frame.Inputs[0] = RandomInput(random, mouseX, mouseY);
        // Only the input's copy is changed, so the walk goes on from its unchanged position next
        // frame. i = 7 gets the lowest int32 and i = 57 the highest.
        if (i % 50 == 7)  // far outside, both ways, for one frame
            frame.Inputs[0].MouseX = i % 100 == 7 ? -2147483647 - 1 : 2147483647;
        // People in other places: place 2, then all four.
        if (phase >= 100 && phase < 170)
            frame.Humans = phase < 150 ? 0x05 : 0x0f;
        // Seat 0 is filled above, so this loop handles only the other seats. Each of them has x
        // between -600 and 1399 and y of seat × 100.
        for (std::size_t seat = 1; seat < ReplaySeats; ++seat)
            if (frame.Humans & (1u << seat))
                frame.Inputs[seat] = RandomInput(random, static_cast<std::int32_t>(random() % 2000) - 600,
                                                 static_cast<std::int32_t>(seat * 100));
        // Code 15 at phase 60 starts the pause and at phase 99 ends it.
        if (phase == PauseFrom || phase == PauseTo + 1)
            frame.Events.push_back(ReplayEvent{ReplayKeyPressed, 15});  // P
        if (i % 9 == 0)
            frame.Events.push_back(ReplayEvent{ReplayKeyPressed, static_cast<std::int32_t>(random() % 102) - 1});
        if (i % 23 == 0) {
            frame.Events.push_back(ReplayEvent{ReplayLostFocus, 0});
            frame.Events.push_back(ReplayEvent{ReplayGainedFocus, 0});
            frame.Events.push_back(ReplayEvent{ReplayResized, -123456789});
            frame.Events.push_back(ReplayEvent{ReplayCloseRequest, 0});
        }
        // Frames with i % 4 == 1 draw i % 3 + 1 numbers: i = 5 draws 3, i = 9 draws 1.
        for (std::size_t r = 0; r < (i % 4 == 1 ? i % 3 + 1 : 0); ++r)
            frame.Randoms.push_back(static_cast<std::int32_t>(random() & 0x7fffffff));
        // The two ends of the range: i = 0 adds 0, i = 11 adds ReplayRandomMax.
        if (i % 11 == 0)
            frame.Randoms.push_back(i % 22 == 0 ? 0 : ReplayRandomMax);
        // Four phases out of five carry a state digest, which leaves some frames of play without
        // one.
        if (phase % 5 != 3)
            frame.StateDigest = (static_cast<std::uint64_t>(random()) << 32) | random();
        if (i % 60 == 59 || i + 1 == count)
            frame.WorldDigest = (static_cast<std::uint64_t>(random()) << 32) | random();
    }
    return frames;
}

WholeRecording SampleRecording(const std::string& map, const ReplayStart& start,
                               const std::vector<ReplayFrame>& frames, std::optional<ReplayEnd> end)
{
    WholeRecording recording;
    recording.Header = SampleHeader(map);
    recording.Start = start;
    recording.Frames = frames;
    recording.End = end;
    // The end's frame count is set from `frames`, so it always matches the frames given.
    if (recording.End)
        recording.End->Frames = static_cast<std::uint32_t>(frames.size());
    return recording;
}

std::vector<std::uint8_t> WrittenBytes(const WholeRecording& recording, const std::vector<bool>& paused)
{
    // The folder is made once per process; the file inside is removed before and after each write,
    // so no earlier file is left behind.
    static const std::filesystem::path dir = MakeTempDir("replay-written");
    const std::filesystem::path path = dir / "recording.replay";
    std::filesystem::remove(path);
    std::ostringstream report;
    EXPECT_TRUE(WriteWhole(path.string(), recording, report, paused));
    // The writer must report nothing for a recording it accepts.
    EXPECT_EQ(report.str(), "");
    const std::string bytes = ReadBytes(path);
    std::filesystem::remove(path);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<RecordSpan> RecordSpans(const std::vector<std::uint8_t>& bytes)
{
    std::vector<RecordSpan> spans;
    std::size_t at = ReplayPreambleBytes;
    // The walk stops when a record head no longer fits or its stated length runs past the end, so
    // a cut-off last record is left out.
    while (at + RecordHeadBytes <= bytes.size()) {
        RecordSpan span;
        span.At = at;
        span.Kind = bytes[at];
        span.Length = ReadU32(bytes, at + 1);
        if (span.End() > bytes.size())
            break;
        // Only frame records with at least eight payload bytes get a first frame and count, read
        // from those eight bytes.
        if (span.Kind == FramesRecord && span.Length >= 8) {
            span.FirstFrame = ReadU32(bytes, at + RecordHeadBytes);
            span.Frames = ReadU32(bytes, at + RecordHeadBytes + 4);
        }
        spans.push_back(span);
        at = span.End();
    }
    return spans;
}

ReplayPieces PiecesOf(const std::vector<std::uint8_t>& bytes)
{
    ReplayPieces pieces;
    // The bytes must hold at least a whole preamble.
    pieces.Preamble.assign(bytes.begin(), bytes.begin() + static_cast<long>(ReplayPreambleBytes));
    for (const RecordSpan& span : RecordSpans(bytes)) {
        const auto from = bytes.begin() + static_cast<long>(span.At + RecordHeadBytes);
        std::vector<std::uint8_t> payload(from, from + static_cast<long>(span.Length));
        switch (span.Kind) {
        case HeaderRecord: pieces.Header = payload; break;
        case StartRecord: pieces.Start = payload; break;
        case FramesRecord: pieces.Blocks.push_back(payload); break;
        // Any kind other than header, start or frames is taken as the end record. A later header
        // or start record replaces an earlier one.
        default: pieces.End = payload; break;
        }
    }
    return pieces;
}

std::vector<std::uint8_t> Assemble(const ReplayPieces& pieces)
{
    // Records go back in a fixed order: header, start, frame blocks, then the end if there is one.
    // Header and start are written even when empty.
    std::vector<std::uint8_t> bytes = pieces.Preamble;
    AppendRecord(bytes, HeaderRecord, pieces.Header);
    AppendRecord(bytes, StartRecord, pieces.Start);
    for (const auto& block : pieces.Blocks)
        AppendRecord(bytes, FramesRecord, block);
    if (pieces.End)
        AppendRecord(bytes, EndRecord, *pieces.End);
    return bytes;
}

std::vector<std::uint8_t> FrameBlock(std::uint32_t first, const std::vector<ReplayFrame>& frames)
{
    // A new context for each block, carried from frame to frame in order, as the block's first
    // entry needs.
    FrameContext context;
    FrameStreams entries;
    for (const ReplayFrame& frame : frames)
        EncodeFrameEntry(frame, context, entries);
    return EncodeFrames(first, static_cast<std::uint32_t>(frames.size()), entries.Joined());
}

std::vector<std::uint8_t> JoinedEntries(const std::vector<std::uint8_t>& heads, const std::vector<std::int64_t>& times,
                                        const std::vector<std::uint8_t>& pointers, const std::vector<std::uint8_t>& rest)
{
    FrameStreams streams;
    streams.Heads.Raw(heads.data(), heads.size());
    for (const std::int64_t time : times) {
        ByteWriter varint;
        // Each time's varint is split: its first byte goes to the time-low stream and any further
        // bytes to the time-high stream.
        varint.Zigzag(time);
        streams.TimeLow.U8(varint.Bytes.front());
        streams.TimeHigh.Raw(varint.Bytes.data() + 1, varint.Bytes.size() - 1);
    }
    streams.Pointers.Raw(pointers.data(), pointers.size());
    streams.Rest.Raw(rest.data(), rest.size());
    return streams.Joined();
}

std::vector<std::uint8_t> PackStart(const std::vector<std::uint8_t>& raw)
{
    // The buffer is sized to zlib's worst case and then cut to the size compress2 reports.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    ByteWriter payload;
    // The payload starts with the inflated size as a u32, followed by the deflated bytes at level
    // 9.
    payload.U32(static_cast<std::uint32_t>(raw.size()));
    payload.Raw(packed.data(), packed.size());
    return payload.Bytes;
}

std::vector<std::uint8_t> EmptyWorldRaw(const std::vector<std::uint8_t>& tail)
{
    ByteWriter raw;
    // One zero byte per cell for the blocks comes first, before the tint slots.
    raw.Bytes.assign(WorldCells, 0);
    for (int slot = 0; slot < 3; ++slot) {
        for (int channel = 0; channel < 3; ++channel)
            raw.F32(0.0f);
        // Each slot holds three zero channels and two zero counts.
        raw.Varint(0);  // exceptions
        raw.Varint(0);  // hit bytes
    }
    raw.Raw(tail.data(), tail.size());
    return raw.Bytes;
}

std::int64_t FrameMicroseconds(const ReplayFrame& frame)
{
    const std::int64_t microseconds = ExactMicroseconds(frame.FrameSeconds);
    // A negative result fails this expectation, but it is still returned to the caller.
    EXPECT_GE(microseconds, 0) << "a frame time of no whole microseconds";
    return microseconds;
}

void KeepAsFuzzSeed(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const char* folder = std::getenv("BRIMOLUND_REPLAY_SEEDS");
    // Does nothing when the variable is unset or empty, so ordinary test runs write no copies.
    if (folder && folder[0] != '\0')
        WriteBytes(std::filesystem::path(folder) / name, std::string(bytes.begin(), bytes.end()));
}

void KeepAsFuzzSeed(const std::string& name, const std::filesystem::path& recording)
{
    const std::string bytes = ReadBytes(recording);
    KeepAsFuzzSeed(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void ExpectSameStart(const ReplayStart& a, const ReplayStart& b)
{
    // ASSERT_ failures return from this function, so later checks never index past a shorter
    // vector.
    ASSERT_EQ(a.Blocks, b.Blocks);
    ASSERT_EQ(b.Tints.size(), a.Tints.size());
    std::size_t differing = 0;
    for (std::size_t cell = 0; cell < a.Tints.size(); ++cell) {
        // The tint of an empty cell in `a` is ignored; `b` must hold zeros there.
        const Tint want = a.Blocks[cell] != 0 ? a.Tints[cell] : Tint{0.0f, 0.0f, 0.0f};
        const Tint& got = b.Tints[cell];
        if (Bits(want.r) != Bits(got.r) || Bits(want.g) != Bits(got.g) || Bits(want.b) != Bits(got.b))
            ++differing;
    }
    EXPECT_EQ(differing, 0u) << "tints differ";
    ASSERT_EQ(a.Bullets.size(), b.Bullets.size());
    for (std::size_t i = 0; i < a.Bullets.size(); ++i) {
        const ReplayBullet& x = a.Bullets[i];
        const ReplayBullet& y = b.Bullets[i];
        EXPECT_TRUE(Bits(x.PosX) == Bits(y.PosX) && Bits(x.PosY) == Bits(y.PosY) && Bits(x.PosZ) == Bits(y.PosZ) &&
                    Bits(x.DirX) == Bits(y.DirX) && Bits(x.DirZ) == Bits(y.DirZ) && x.Owner == y.Owner)
            << "bullet " << i;
    }
    // The camera is compared byte for byte, padding included.
    EXPECT_EQ(std::memcmp(&a.Camera, &b.Camera, sizeof a.Camera), 0) << "camera";
}

bool SameFrame(const ReplayFrame& a, const ReplayFrame& b)
{
    // Events are compared only by type and code, and the loop stops at the first one that differs.
    bool same = Bits(a.FrameSeconds) == Bits(b.FrameSeconds) && a.Humans == b.Humans && a.Inputs == b.Inputs &&
                a.Randoms == b.Randoms && a.StateDigest == b.StateDigest && a.WorldDigest == b.WorldDigest &&
                a.Events.size() == b.Events.size();
    for (std::size_t e = 0; same && e < a.Events.size(); ++e)
        same = a.Events[e].Type == b.Events[e].Type && a.Events[e].Code == b.Events[e].Code;
    return same;
}

void ExpectSameRecording(const WholeRecording& a, const WholeRecording& b)
{
    EXPECT_EQ(a.Header.GameVersion, b.Header.GameVersion);
    EXPECT_EQ(a.Header.Build, b.Header.Build);
    EXPECT_EQ(a.Header.Map, b.Header.Map);
    EXPECT_EQ(a.Header.StartTime, b.Header.StartTime);
    EXPECT_EQ(Bits(a.Header.StartX), Bits(b.Header.StartX));
    EXPECT_EQ(Bits(a.Header.StartZ), Bits(b.Header.StartZ));
    ExpectSameStart(a.Start, b.Start);
    ASSERT_EQ(a.Frames.size(), b.Frames.size());
    for (std::size_t i = 0; i < a.Frames.size(); ++i) {
        const bool same = SameFrame(a.Frames[i], b.Frames[i]);
        EXPECT_TRUE(same) << "frame " << i;
        // Stops at the first differing frame, so one mismatch does not flood the log with failures
        // for every frame after it.
        if (!same)
            break;
    }
    ASSERT_EQ(a.End.has_value(), b.End.has_value());
    if (a.End) {
        EXPECT_EQ(a.End->Frames, b.End->Frames);
        EXPECT_EQ(a.End->Ending, b.End->Ending);
        EXPECT_EQ(a.End->PlayMilliseconds, b.End->PlayMilliseconds);
        EXPECT_EQ(a.End->StateDigest, b.End->StateDigest);
        EXPECT_EQ(a.End->WorldDigest, b.End->WorldDigest);
    }
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &Previous);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; the hard limit stays as it was, so the destructor can restore
    // the old soft limit.
    const rlimit limit{bytes, Previous.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &Previous);
    // Restores the limit and the handler that were saved in the constructor.
    std::signal(SIGXFSZ, PreviousHandler);
}

std::time_t SampleTime()
{
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 17;
    moment.tm_hour = 11;
    moment.tm_min = 30;
    moment.tm_sec = 5;
    // timegm reads the fields as UTC, so the result does not depend on the local time zone.
    return ::timegm(&moment);
}
