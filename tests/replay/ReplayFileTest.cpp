// Recordings written and read back: every map's start state and frames of
// every kind come back bit for bit; broken files are refused, or read up to
// where they are cut, each with one line that says why.
#include "ReplaySamples.h"
#include "platform/DataFiles.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

ReplayRecording Expected(const std::string& map, const ReplayStart& start, const std::vector<ReplayFrame>& frames,
                         std::optional<ReplayEnd> end)
{
    return ReplayRecording{SampleHeader(map), start, frames, end};
}

// Writes a recording through ReplayWriter; the writer must say nothing.
void Record(const fs::path& path, const ReplayRecording& recording)
{
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        ASSERT_TRUE(writer.Open(path, recording.Header, recording.Start));
        for (const ReplayFrame& frame : recording.Frames)
            writer.AddFrame(frame);
        if (recording.End)
            writer.Finish(recording.End->Winner, recording.End->WorldDigest);
    }
    EXPECT_EQ(report.str(), "");
}

std::string LineOf(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    return ParseReplay(bytes.data(), bytes.size(), path.string()).Line;
}

}  // namespace

// Three blocks of frames (60, 60, 30) over each map's real start state, and
// every kind of value the fields take, come back equal; the file is 0600.
TEST(ReplayFile, RecordingsOfEveryMapReadBackEqual)
{
    const fs::path dir = MakeTempDir("replay-roundtrip");
    for (const std::string map : {"canyon", "ice", "island"}) {
        const ReplayRecording recording =
            Expected(map, MapStart(map, 7), SampleFrames(150, 3), ReplayEnd{150, 1, 0xfedcba9876543210ull});
        const fs::path path = dir / (map + ".replay");
        Record(path, recording);
        KeepAsFuzzSeed(map + ".replay", path);
        const ReplayReadResult result = ReadReplay(path);
        EXPECT_EQ(result.Outcome, ReplayOutcome::Whole) << map << ": " << result.Line;
        EXPECT_EQ(result.Line, "") << map;
        ExpectSameRecording(recording, result.Recording);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << map;
    }
}

// Tints the maps' recipes did not make, and a world of every block value in
// every layer, come back exactly, only larger; so do a start without solid
// cells and a recording of no frame at all.
TEST(ReplayFile, StartStatesOfAnyOriginReadBackEqual)
{
    const fs::path dir = MakeTempDir("replay-any-start");
    std::mt19937 random(5);
    ReplayStart noisy = EmptyStart();
    for (std::size_t cell = 0; cell < noisy.Blocks.size(); ++cell) {
        noisy.Blocks[cell] = static_cast<std::int32_t>(random() % 4);
        const float odd[] = {-0.0f, 1.0e-40f, -3.0e38f, 0.5f, 1.0f};
        noisy.Tints[cell] = Tint{BitsFloat(random() & 0x7f7fffffu), odd[cell % 5], static_cast<float>(cell % 7)};
    }
    ReplayStart some = MapStart("canyon", 2);
    some.Tints[12345] = Tint{0.5f, -0.0f, 2.0f};  // one odd cell among the shades
    const ReplayStart starts[] = {noisy, some, EmptyStart()};
    for (std::size_t i = 0; i < std::size(starts); ++i) {
        const ReplayRecording recording = Expected("ice", starts[i], {}, ReplayEnd{0, -1, 0});
        const fs::path path = dir / (std::to_string(i) + ".replay");
        Record(path, recording);
        KeepAsFuzzSeed("start-" + std::to_string(i) + ".replay", path);
        if (i == 1) {  // one odd cell costs its own bytes, not its channel's
            EXPECT_LT(fs::file_size(path), 60000u);
        }
        const ReplayReadResult result = ReadReplay(path);
        EXPECT_EQ(result.Outcome, ReplayOutcome::Whole) << i << ": " << result.Line;
        ExpectSameRecording(recording, result.Recording);
    }
}

// A writer that goes away without Finish (the match's end never came) and a
// file read while the match still runs: every frame written so far reads
// back, and the line says that the end record is missing.
TEST(ReplayFile, UnfinishedRecordingsKeepEveryWrittenFrame)
{
    const fs::path dir = MakeTempDir("replay-unfinished");
    const ReplayStart start = MapStart("island");
    const std::vector<ReplayFrame> frames = SampleFrames(130);
    std::ostringstream report;
    {
        ReplayWriter writer(report);
        ASSERT_TRUE(writer.Open(dir / "running.replay", SampleHeader("island"), start));
        for (const ReplayFrame& frame : frames)
            writer.AddFrame(frame);
        // Two blocks are in the file; ten frames wait for the third.
        const ReplayReadResult running = ReadReplay(dir / "running.replay");
        EXPECT_EQ(running.Outcome, ReplayOutcome::CutShort);
        EXPECT_EQ(running.Recording.Frames.size(), 120u);
        EXPECT_NE(running.Line.find("ends early: no end record after frame block 2; it holds 120 frames"),
                  std::string::npos)
            << running.Line;
    }
    KeepAsFuzzSeed("unfinished.replay", dir / "running.replay");
    const ReplayReadResult ended = ReadReplay(dir / "running.replay");
    EXPECT_EQ(ended.Outcome, ReplayOutcome::CutShort);
    ExpectSameRecording(Expected("island", start, frames, std::nullopt), ended.Recording);
    EXPECT_NE(ended.Line.find("no end record after frame block 3; it holds 130 frames"), std::string::npos)
        << ended.Line;
    EXPECT_EQ(report.str(), "");
}

// Broken files, each made from a good one by changing one thing. A refusal
// gives no recording; a cut gives the frames of the whole blocks before it.
TEST(ReplayFile, BrokenFilesAreRefusedOrReadUpToTheirCutWithOneLine)
{
    const fs::path path = "/replays/broken.replay";
    const ReplayStart start = EmptyStart({{0, 1}, {1500, 2}, {139999, 3}});
    const std::vector<ReplayFrame> frames = SampleFrames(130);
    const ReplayPieces good = SamplePieces(start, frames);
    const std::vector<std::uint8_t> goodBytes = Assemble(good);
    ASSERT_EQ(LineOf(path, goodBytes), "");
    KeepAsFuzzSeed("small.replay", goodBytes);

    // Pieces with one change.
    const auto withHeader = [&good](const ReplayHeader& header) {
        ReplayPieces pieces = good;
        pieces.Header = EncodeHeader(header);
        return Assemble(pieces);
    };
    const auto withStart = [&good](const std::vector<std::uint8_t>& payload) {
        ReplayPieces pieces = good;
        pieces.Start = payload;
        return Assemble(pieces);
    };
    const auto withFrames = [&good](std::size_t block, const std::vector<std::uint8_t>& payload) {
        ReplayPieces pieces = good;
        pieces.Blocks[block] = payload;
        return Assemble(pieces);
    };
    const auto withEnd = [&good](const std::vector<std::uint8_t>& payload) {
        ReplayPieces pieces = good;
        pieces.End = payload;
        return Assemble(pieces);
    };
    const auto header = [](auto change) {
        ReplayHeader h = SampleHeader();
        change(h);
        return h;
    };
    const auto startWith = [&start](auto change) {
        ReplayStart s = start;
        change(s);
        return EncodeStart(s);
    };
    // A first block of one hand-made frame: head, more, the frame time in
    // microseconds, the pointer, then `rest` and a state digest.
    const auto oneFrame = [](std::uint8_t head, std::uint8_t more, const std::vector<std::uint8_t>& rest) {
        ByteWriter block;
        block.U32(0);
        block.Varint(1);
        block.U8(head);
        if (head & 0x80)
            block.U8(more);
        block.Zigzag(8333);
        block.Zigzag(0);
        block.Zigzag(0);
        block.Raw(rest.data(), rest.size());
        block.U64(42);
        return block.Bytes;
    };
    const auto varints = [](std::initializer_list<std::uint64_t> values, std::size_t zeros = 0) {
        ByteWriter out;
        for (const std::uint64_t value : values)
            out.Varint(value);
        out.Bytes.resize(out.Bytes.size() + zeros, 0);
        return out.Bytes;
    };
    const auto frameWith = [&frames](auto change) {
        std::vector<ReplayFrame> first(frames.begin(), frames.begin() + 60);
        change(first[17]);
        return EncodeFrames(0, first.data(), first.size());
    };
    const std::size_t endAt = goodBytes.size() - RecordFrameBytes - EndPayloadBytes;  // where the end record starts
    const std::size_t thirdBlockAt = endAt - RecordFrameBytes - good.Blocks[2].size();
    const auto cut = [&goodBytes](std::size_t size) {
        return std::vector<std::uint8_t>(goodBytes.begin(), goodBytes.begin() + static_cast<long>(size));
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        ReplayOutcome Outcome;
        std::string Line;         // after the file's name
        std::size_t Frames = 0;   // read, when cut short
    };
    const Case cases[] = {
        // The preamble.
        {"empty file", {}, ReplayOutcome::Refused, "refused: an empty file"},
        {"bad magic", [&] { auto b = goodBytes; b[3] = 'X'; return b; }(), ReplayOutcome::Refused,
         "refused: not a replay (it does not start with BRIMRPLY)"},
        {"half a magic", cut(4), ReplayOutcome::Refused, "refused: cut short before its header"},
        {"other version", [&] { auto b = goodBytes; b[8] = 2; return b; }(), ReplayOutcome::Refused,
         "refused: format version 2; this game reads version 1"},
        {"a version from far ahead", [&] { auto b = goodBytes; b[9] = 1; return b; }(), ReplayOutcome::Refused,
         "refused: format version 257; this game reads version 1"},
        // The header.
        {"truncated header", cut(ReplayPreambleBytes + 12), ReplayOutcome::Refused, "refused: cut short in its header"},
        {"damaged header", [&] { auto b = goodBytes; b[ReplayPreambleBytes + 7] ^= 1; return b; }(),
         ReplayOutcome::Refused, "refused: header damaged (its checksum fails)"},
        {"no header", [&] { auto b = good.Preamble; AppendRecord(b, StartRecord, good.Start); return b; }(),
         ReplayOutcome::Refused, "refused: no header at byte 10"},
        {"version too long", withHeader(header([](ReplayHeader& h) { h.GameVersion.assign(33, '1'); })),
         ReplayOutcome::Refused, "refused: header: a game version of length 33, more than 32"},
        {"build too long", withHeader(header([](ReplayHeader& h) { h.Build.assign(257, 'g'); })),
         ReplayOutcome::Refused, "refused: header: a build of length 257, more than 256"},
        {"map name too long", withHeader(header([](ReplayHeader& h) { h.Map.assign(33, 'a'); })),
         ReplayOutcome::Refused, "refused: header: a map name of length 33, more than 32"},
        {"map name with a slash", withHeader(header([](ReplayHeader& h) { h.Map = "../canyon"; })),
         ReplayOutcome::Refused, "refused: header: a map name that is not 1 to 32 letters a to z"},
        {"empty map name", withHeader(header([](ReplayHeader& h) { h.Map = ""; })),
         ReplayOutcome::Refused, "refused: header: a map name that is not 1 to 32 letters a to z"},
        {"build with a line break", withHeader(header([](ReplayHeader& h) { h.Build = "gcc\nrm"; })),
         ReplayOutcome::Refused, "refused: header: a build that is not up to 256 printable characters"},
        {"start point not finite", withHeader(header([nan](ReplayHeader& h) { h.StartZ = nan; })),
         ReplayOutcome::Refused, "refused: header: a start point that is not finite"},
        {"header larger than its bound", [&] { ReplayPieces p = good; p.Header.resize(1025); return Assemble(p); }(),
         ReplayOutcome::Refused, "refused: header of 1025 bytes, more than 1024"},
        {"header with bytes left over", [&] { ReplayPieces p = good; p.Header.push_back(0); return Assemble(p); }(),
         ReplayOutcome::Refused, "refused: header: 1 bytes left over"},
        // The start state.
        {"start cut short", cut(ReplayPreambleBytes + RecordFrameBytes + good.Header.size() + 100),
         ReplayOutcome::Refused, "refused: cut short in its start state"},
        {"start larger than compressed data can hold", [&] { ByteWriter p; p.U32(8u << 20); p.Bytes.resize(14, 0x78); return withStart(p.Bytes); }(),
         ReplayOutcome::Refused, "refused: start state: 8388608 bytes, more than its 10 compressed bytes can hold"},
        {"start larger than its bound", [&] { ByteWriter p; p.U32((8u << 20) + 1); p.Bytes.resize(20000, 0x78); return withStart(p.Bytes); }(),
         ReplayOutcome::Refused, "refused: start state: 8388609 bytes, more than 8388608"},
        {"start that does not inflate to its size", [&] { auto p = good.Start; p[0] ^= 4; return withStart(p); }(),
         ReplayOutcome::Refused, "refused: start state: does not inflate to the"},
        {"start shorter than the world", withStart(PackStart(std::vector<std::uint8_t>(1000, 0))),
         ReplayOutcome::Refused, "refused: start state: shorter than the world"},
        {"block value of 7", withStart(startWith([](ReplayStart& s) { s.Blocks[777] = 7; })),
         ReplayOutcome::Refused, "refused: start state: a block value of 7"},
        {"owner of 9", withStart(startWith([](ReplayStart& s) { s.Bullets = {{1, 2, 3, 0, 1, 9}}; })),
         ReplayOutcome::Refused, "refused: start state: a bullet owner of 9"},
        {"bullet not finite", withStart(startWith([infinity](ReplayStart& s) { s.Bullets = {{1, 2, infinity, 0, 1, 1}}; })),
         ReplayOutcome::Refused, "refused: start state: a bullet that is not finite"},
        {"camera not finite", withStart(startWith([nan](ReplayStart& s) { s.Camera.UpY = nan; })),
         ReplayOutcome::Refused, "refused: start state: a camera that is not finite"},
        {"tint not finite", withStart(startWith([infinity](ReplayStart& s) { s.Tints[1500].g = -infinity; })),
         ReplayOutcome::Refused, "refused: start state: a tint that is not finite"},
        {"too many bullets", withStart(PackStart(EmptyWorldRaw(varints({65537}, 65537 * 21 + 44)))),
         ReplayOutcome::Refused, "refused: start state: bullets 65537, more than 65536"},
        {"more bullets than the file holds", withStart(PackStart(EmptyWorldRaw(varints({60000}, 21 + 44)))),
         ReplayOutcome::Refused, "refused: start state: bullets 60000, more than 3"},
        {"more tint exceptions than cells",
         withStart(PackStart([] { ByteWriter raw; raw.Bytes.assign(WorldCells, 0); raw.Bytes[5] = 1;
             for (int i = 0; i < 3; ++i) raw.F32(0.5f);
             raw.Varint(4); raw.Bytes.resize(raw.Bytes.size() + 200, 0); return raw.Bytes; }())),
         ReplayOutcome::Refused, "refused: start state: tint exceptions 4, more than 3"},
        {"tint exceptions beyond any world",
         withStart(PackStart([] { ByteWriter raw; raw.Bytes.assign(WorldCells, 0); raw.Bytes[5] = 1;
             for (int i = 0; i < 3; ++i) raw.F32(0.5f);
             raw.Varint(std::uint64_t{1} << 40); raw.Bytes.resize(raw.Bytes.size() + 200, 0); return raw.Bytes; }())),
         ReplayOutcome::Refused, "refused: start state: tint exceptions 1099511627776, more than 3"},
        {"more tint hit bytes than the slot's channels",
         withStart(PackStart([] { ByteWriter raw; raw.Bytes.assign(WorldCells, 0); raw.Bytes[5] = 1;
             for (int i = 0; i < 3; ++i) raw.F32(0.5f);
             raw.Varint(3);
             for (int i = 0; i < 3; ++i) { raw.Varint(0); raw.U8(7); }
             raw.Varint(5); raw.Bytes.resize(raw.Bytes.size() + 200, 0); return raw.Bytes; }())),
         ReplayOutcome::Refused, "refused: start state: tint hit bytes 5, more than 1"},
        {"start with bytes left over", withStart(PackStart(EmptyWorldRaw(varints({0}, 45)))),
         ReplayOutcome::Refused, "refused: start state: 1 bytes left over"},
        // Frame blocks.
        {"non-finite frame time", withFrames(0, frameWith([nan](ReplayFrame& f) { f.FrameSeconds = nan; })),
         ReplayOutcome::Refused, "refused: frame block 1: frame 17: a frame time that is not a finite number of seconds"},
        {"infinite frame time", withFrames(0, frameWith([infinity](ReplayFrame& f) { f.FrameSeconds = infinity; })),
         ReplayOutcome::Refused, "refused: frame block 1: frame 17: a frame time that is not a finite number of seconds"},
        {"negative frame time", withFrames(0, frameWith([](ReplayFrame& f) { f.FrameSeconds = -0.001f; })),
         ReplayOutcome::Refused, "refused: frame block 1: frame 17: a frame time that is not a finite number of seconds"},
        {"frame time below zero in microseconds", withFrames(0, [] { ByteWriter b; b.U32(0); b.Varint(1); b.U8(0); b.Zigzag(-1); b.Zigzag(0); b.Zigzag(0); b.U64(1); return b.Bytes; }()),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: a frame time out of range"},
        {"too many frames in a block", withFrames(0, [&] { auto b = varints({}, 4); auto c = varints({257}, 257 * 12); b.insert(b.end(), c.begin(), c.end()); return b; }()),
         ReplayOutcome::Refused, "refused: frame block 1: frames in a block 257, more than 256"},
        {"more frames than the block holds", withFrames(0, [&] { auto b = varints({}, 4); auto c = varints({200}, 100); b.insert(b.end(), c.begin(), c.end()); return b; }()),
         ReplayOutcome::Refused, "refused: frame block 1: frames in a block 200, more than 8"},
        {"too many events", withFrames(0, oneFrame(0x80, 0x01, varints({1025}, 1025 * 2))),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: events in a frame 1025, more than 1024"},
        {"more events than the block holds", withFrames(0, oneFrame(0x80, 0x01, varints({1000}, 4))),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: events in a frame 1000, more than 6"},
        {"event of type 7", withFrames(0, oneFrame(0x80, 0x01, varints({1, 7, 0}))),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: an event of type 7"},
        {"key code beyond the keyboard", withFrames(0, frameWith([](ReplayFrame& f) { f.Events = {{ReplayKeyPressed, 101}}; })),
         ReplayOutcome::Refused, "refused: frame block 1: frame 17: an event code of 101"},
        {"too many random numbers", withFrames(0, oneFrame(0x80, 0x02, varints({1025}, 1025))),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: random numbers in a frame 1025, more than 1024"},
        {"random number beyond RAND_MAX", withFrames(0, oneFrame(0x80, 0x02, varints({1, 2147483648u}))),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: a random number 2147483648, more than 2147483647"},
        {"unknown frame flags", withFrames(0, oneFrame(0x80, 0x10, {})),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: a frame with unknown flags"},
        {"pointer beyond 32 bits", withFrames(0, [] { ByteWriter b; b.U32(0); b.Varint(1); b.U8(0); b.Zigzag(1); b.Zigzag(2147483648); b.Zigzag(0); b.U64(1); return b.Bytes; }()),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: a pointer position out of range"},
        {"varint beyond 64 bits", withFrames(0, oneFrame(0x80, 0x02, std::vector<std::uint8_t>(11, 0xff))),
         ReplayOutcome::Refused, "refused: frame block 1: frame 0: a varint beyond 64 bits"},
        {"frame block larger than its bound", withFrames(1, std::vector<std::uint8_t>((1u << 20) + 1, 0)),
         ReplayOutcome::Refused, "refused: frame block 2 of 1048577 bytes, more than 1048576"},
        {"frame block out of order", withFrames(1, good.Blocks[0]),
         ReplayOutcome::Refused, "refused: frame block 2: starts at frame 0 where frame 60 was due"},
        {"record of another kind", [&] { ReplayPieces p = good; p.Blocks.resize(1); p.End.reset(); auto b = Assemble(p);
             AppendRecord(b, static_cast<ReplayRecordKind>('X'), {1, 2, 3}); return b; }(),
         ReplayOutcome::Refused, "refused: a record of kind 88 at byte"},
        // The end.
        {"end counting other frames", withEnd(EncodeEnd(ReplayEnd{131, 0, 0})),
         ReplayOutcome::Refused, "refused: the end record counts 131 frames, the file holds 130"},
        {"winner of 4", withEnd(EncodeEnd(ReplayEnd{130, 4, 0})),
         ReplayOutcome::Refused, "refused: end record: a winner of 4"},
        {"bytes after the end", [&] { auto b = goodBytes; b.insert(b.end(), {0, 0, 0}); return b; }(),
         ReplayOutcome::Refused, "refused: 3 bytes after the end record"},
        // Cut short.
        {"cut in a block", cut(thirdBlockAt + 40), ReplayOutcome::CutShort,
         "ends early: cut inside its frame block at byte " + std::to_string(thirdBlockAt) + " of " +
             std::to_string(thirdBlockAt + 40) + "; it holds 120 frames", 120},
        {"cut in a block's length", cut(thirdBlockAt + 3), ReplayOutcome::CutShort,
         "ends early: cut inside its frame block at byte", 120},
        {"cut in the end record", cut(goodBytes.size() - 1), ReplayOutcome::CutShort,
         "ends early: cut inside its end record", 130},
        {"without an end record", cut(endAt), ReplayOutcome::CutShort,
         "ends early: no end record after frame block 3; it holds 130 frames", 130},
        {"without frames", cut(ReplayPreambleBytes + 2 * RecordFrameBytes + good.Header.size() + good.Start.size()),
         ReplayOutcome::CutShort, "ends early: no end record after frame block 0; it holds 0 frames", 0},
        {"a byte of a block's frames changed, whole records after it",
         [&] { auto b = goodBytes; b[thirdBlockAt + 20] ^= 0x01; return b; }(), ReplayOutcome::Refused,
         "refused: frame block at byte " + std::to_string(thirdBlockAt) + " of " + std::to_string(goodBytes.size()) +
             " damaged (its checksum fails), with whole records after it"},
        {"a byte of the last block changed, no end record after it",
         [&] { auto b = cut(endAt); b[thirdBlockAt + 20] ^= 0x01; return b; }(), ReplayOutcome::CutShort,
         "ends early: frame block at byte " + std::to_string(thirdBlockAt) + " of " + std::to_string(endAt) +
             " damaged (its checksum fails); it holds 120 frames", 120},
        {"zeros where the last block was", [&] { auto b = cut(endAt); std::fill(b.begin() + static_cast<long>(thirdBlockAt), b.end(), 0); return b; }(),
         ReplayOutcome::CutShort, "ends early: record at byte " + std::to_string(thirdBlockAt) + " of " +
             std::to_string(endAt) + " damaged (its checksum fails); it holds 120 frames", 120},
    };
    for (const Case& c : cases) {
        if (c.Outcome == ReplayOutcome::CutShort)
            KeepAsFuzzSeed(std::string("cut-") + std::to_string(&c - cases) + ".replay", c.Bytes);
        const ReplayReadResult result = ParseReplay(c.Bytes.data(), c.Bytes.size(), path.string());
        EXPECT_EQ(result.Outcome, c.Outcome) << c.Name << ": " << result.Line;
        EXPECT_EQ(result.Line.rfind("Replay \"/replays/broken.replay\" " + c.Line, 0), 0u)
            << c.Name << ": " << result.Line;
        EXPECT_EQ(std::count(result.Line.begin(), result.Line.end(), '\n'), 0) << c.Name;
        if (c.Outcome == ReplayOutcome::Refused) {
            EXPECT_TRUE(result.Recording.Frames.empty() && result.Recording.Start.Blocks.empty()) << c.Name;
        } else {
            EXPECT_FALSE(result.Recording.End) << c.Name;
            ExpectSameRecording(ReplayRecording{SampleHeader(), start,
                                                std::vector<ReplayFrame>(frames.begin(), frames.begin() + static_cast<long>(c.Frames)),
                                                std::nullopt},
                                result.Recording);
        }
    }
}

// What is not a regular file of a sensible size is refused before a byte of
// it is read, without waiting for a FIFO; the line names the file.
TEST(ReplayFile, HostileFilesAreRefusedBeforeTheyAreRead)
{
    const fs::path dir = MakeTempDir("replay-hostile");
    fs::create_directory(dir / "folder.replay");
    ASSERT_EQ(::mkfifo((dir / "fifo.replay").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.replay");
    fs::create_symlink(dir / "nowhere", dir / "dangling.replay");
    {
        std::ofstream huge(dir / "huge.replay", std::ios::binary);
        huge.seekp(static_cast<std::streamoff>(MaxReplayFileBytes));  // one byte beyond the bound, sparse
        huge.put('\0');
    }
    const ScopedWorkingDir inDir(dir);
    struct Case {
        const char* Name;
        std::string Line;
    } cases[] = {
        {"folder.replay", "refused: a directory, not a regular file"},
        {"fifo.replay", "refused: a FIFO, not a regular file"},
        {"zero.replay", "refused: a character device, not a regular file"},
        {"dangling.replay", "refused: No such file or directory"},
        {"missing.replay", "refused: No such file or directory"},
        {"huge.replay", "refused: 16777217 bytes, more than the 16777216 such a file may take"},
    };
    const Deadline deadline(20.0, "reading hostile replays");
    for (const Case& c : cases) {
        const ReplayReadResult result = ReadReplay(c.Name);
        EXPECT_EQ(result.Outcome, ReplayOutcome::Refused) << c.Name;
        EXPECT_EQ(result.Line, "Replay \"" + std::string(c.Name) + "\" " + c.Line);
    }
}
