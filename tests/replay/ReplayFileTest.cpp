// Recordings written and read back: every map's start state and frames of
// every kind come back bit for bit; broken files are refused, or read up to
// where they are cut, each with one line that says why; what is no regular
// file of a sensible size is refused before it is read.
#include "ReplaySamples.h"
#include "TintSeeds.h"
#include "platform/DataFiles.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The end record's first field is its frame count, as the "end counting other frames" case below
// shows; it is 0 here. Only the ending varies between callers, and the other fields are fixed,
// distinctive values that a read-back must reproduce exactly.
ReplayEnd SampleEnd(std::int8_t ending)
{
    return ReplayEnd{0, ending, 8123, 0x1234567890abcdefull, 0xfedcba9876543210ull};
}

// Writes a recording through ReplayWriter; the writer must say nothing.
void Record(const fs::path& path, const WholeRecording& recording, const std::vector<bool>& paused = {})
{
    // The writer's report goes into a string, so any message it writes fails the expectation
    // below. ASSERT_TRUE in this void helper only returns from the helper, and the calling test
    // goes on.
    std::ostringstream report;
    ASSERT_TRUE(WriteWhole(path.string(), recording, report, paused));
    EXPECT_EQ(report.str(), "");
}

// These are the words the reader's lines use for each kind. Every kind other than the first three,
// the end record among them, maps to "end record".
const char* KindName(std::uint8_t kind)
{
    switch (kind) {
    case HeaderRecord: return "header";
    case StartRecord: return "start state";
    case FramesRecord: return "frame block";
    default: return "end record";
    }
}

// For example At(10, 500) gives " at byte 10 of 500", the position text the reader puts in its
// lines.
std::string At(std::size_t at, std::size_t size)
{
    return " at byte " + std::to_string(at) + " of " + std::to_string(size);
}

}  // namespace

// Blocks of frames over each map's real start state, every kind of value the
// fields take, pauses run together and people in every place, come back
// equal; the file is 0600.
TEST(ReplayFile, RecordingsOfEveryMapReadBackEqual)
{
    const fs::path dir = MakeTempDir("replay-roundtrip");
    // The same seed 7 is used for each map, with 450 frames, so the three files differ only by
    // their map.
    for (const std::string map : {"canyon", "ice", "island"}) {
        const WholeRecording recording = SampleRecording(map, MapStart(map, 7), SampleFrames(450, 3), SampleEnd(1));
        const fs::path path = dir / (map + ".replay");
        // The paused flags cover the same 450 frames, so runs of paused frames are written as
        // well.
        Record(path, recording, SamplePaused(450));
        // The written file also becomes a seed of the fuzz target, so every map's real start state
        // is in its corpus.
        KeepAsFuzzSeed(map + ".replay", path);
        const WholeRecording read = ReadWholeFile(path.string());
        EXPECT_EQ(read.Outcome, ReplayOutcome::Whole) << map << ": " << read.Line;
        EXPECT_EQ(read.Line, "") << map;
        ExpectSameRecording(recording, read);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The mask keeps only the permission bits, which must be owner read and write and nothing
        // else.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << map;
    }
}

// Tints the maps' recipes did not make, and a world of every block value in
// every layer, come back exactly, only larger; so do a start without solid
// cells and a recording of no frame at all.
TEST(ReplayFile, StartStatesOfAnyOriginReadBackEqual)
{
    const fs::path dir = MakeTempDir("replay-any-start");
    // The fixed seed 5 makes the noisy world the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(5);
    ReplayStart noisy = EmptyStart();
    for (std::size_t cell = 0; cell < noisy.Blocks.size(); ++cell) {
        // Block values 0 to 3 fill every cell, a value a map's recipe would not place.
        noisy.Blocks[cell] = static_cast<std::int32_t>(random() % 4);
        const float odd[] = {-0.0f, 1.0e-40f, -3.0e38f, 0.5f, 1.0f};
        // The mask clears the sign bit and the lowest exponent bit, so the exponent is never all
        // ones: each first channel is finite and non-negative but otherwise random. The second
        // channel cycles through negative zero, a subnormal, a large negative value, 0.5 and 1.0;
        // the third is the cell index mod 7.
        noisy.Tints[cell] = Tint{BitsFloat(random() & 0x7f7fffffu), odd[cell % 5], static_cast<float>(cell % 7)};
    }
    ReplayStart some = MapStart("canyon", 2);
    some.Tints[12345] = Tint{0.5f, -0.0f, 2.0f};  // one odd cell among the shades
    const ReplayStart starts[] = {noisy, some, EmptyStart()};
    for (std::size_t i = 0; i < std::size(starts); ++i) {
        // A recording with no frames at all, closed normally, checks that a start state alone
        // reads back whole.
        const WholeRecording recording = SampleRecording("ice", starts[i], {}, SampleEnd(ReplayClosed));
        const fs::path path = dir / (std::to_string(i) + ".replay");
        Record(path, recording);
        KeepAsFuzzSeed("start-" + std::to_string(i) + ".replay", path);
        if (i == 1) {  // one odd cell costs its own bytes, not its channel's
            // The bound of 60000 bytes shows that one odd cell does not make the writer store its
            // whole channel cell by cell.
            EXPECT_LT(fs::file_size(path), 60000u);
        }
        const WholeRecording read = ReadWholeFile(path.string());
        EXPECT_EQ(read.Outcome, ReplayOutcome::Whole) << i << ": " << read.Line;
        ExpectSameRecording(recording, read);
    }
}

// A file read while the match still runs, and one whose writer went away
// without Finish (the match's end never came): every frame of the blocks
// written so far reads back, and the line says that the file is cut.
TEST(ReplayFile, UnfinishedRecordingsKeepEveryWrittenFrame)
{
    const fs::path dir = MakeTempDir("replay-unfinished");
    const fs::path path = dir / "running.replay";
    const WholeRecording recording = SampleRecording("island", MapStart("island"), SampleFrames(230), std::nullopt);
    const std::vector<bool> paused = SamplePaused(230);
    std::ostringstream report;
    {
        // The writer lives only in this scope, so its destructor runs without Finish ever being
        // called. The reads inside the scope see the file while it is still open.
        ReplayWriter writer(report);
        ASSERT_TRUE(writer.Open(path.string(), recording.Header, recording.Start));
        for (std::size_t i = 0; i < recording.Frames.size(); ++i)
            writer.AddFrame(recording.Frames[i], paused[i]);
        // This reads the file while the writer still holds it open, as a viewer would while a
        // match runs.
        const WholeRecording running = ReadWholeFile(path.string());
        EXPECT_EQ(running.Outcome, ReplayOutcome::Cut);
        const std::size_t kept = running.Frames.size();
        // Frames reach the file in whole blocks. More than 60 shows that at least one block has
        // been flushed; fewer than 230 shows that the frames still buffered are not visible.
        EXPECT_GT(kept, 60u);
        EXPECT_LT(kept, 230u) << "the last frames wait for their block";
        EXPECT_EQ(running.Line, "Replay \"" + path.string() + "\" is cut before its end record after frame " +
                                    std::to_string(kept) + " (a match whose game was killed or crashed)");
        // Only the frames the reader returned are compared, so each one must match the recording
        // exactly.
        WholeRecording prefix = recording;
        prefix.Frames.resize(kept);
        ExpectSameRecording(prefix, running);
    }
    KeepAsFuzzSeed("unfinished.replay", path);
    // Once the writer is gone its buffered frames are in the file, so all 230 come back. The
    // outcome is still Cut, because no end record was written.
    const WholeRecording ended = ReadWholeFile(path.string());
    EXPECT_EQ(ended.Outcome, ReplayOutcome::Cut);
    ExpectSameRecording(recording, ended);
    EXPECT_EQ(ended.Line, "Replay \"" + path.string() +
                              "\" is cut before its end record after frame 230 (a match whose game was killed or crashed)");
    // Neither opening, adding frames nor the destructor may write a message.
    EXPECT_EQ(report.str(), "");
}

// The crafted tint codings of TintSeeds.h, each the start state of a small
// recording: read whole, or refused for its start state; every one is a seed
// of the fuzz target, which reaches the tint coding from them.
TEST(ReplayFile, CraftedTintCodingsReadAsLabelledInARecording)
{
    // A good recording supplies the header, blocks and end; only its start payload is replaced by
    // each seed.
    const ReplayPieces good =
        PiecesOf(WrittenBytes(SampleRecording("ice", EmptyStart(), SampleFrames(20), SampleEnd(ReplayClosed))));
    ByteWriter tail;
    tail.Varint(1);  // one bullet, then the camera
    for (const float value : {10.5f, 0.0f, 20.25f, 0.6f, 0.8f})
        tail.F32(value);
    // One byte follows the bullet's five floats, then eleven floats after it.
    tail.U8(2);
    for (int i = 0; i < 11; ++i)
        tail.F32(static_cast<float>(i));
    const std::vector<TintSeed> seeds = TintCodingSeeds();
    ASSERT_FALSE(seeds.empty());
    for (const TintSeed& seed : seeds) {
        // The raw start is the seed's block bytes, then its tint bytes, then the shared tail.
        std::vector<std::uint8_t> raw(seed.Blocks.begin(), seed.Blocks.end());
        raw.insert(raw.end(), seed.Bytes.begin(), seed.Bytes.end());
        raw.insert(raw.end(), tail.Bytes.begin(), tail.Bytes.end());
        ReplayPieces pieces = good;
        // PackStart turns the raw bytes into the start record's payload.
        pieces.Start = PackStart(raw);
        const std::vector<std::uint8_t> bytes = Assemble(pieces);
        KeepAsFuzzSeed("tint-" + seed.Name + ".replay", bytes);
        const WholeRecording read = ReadWholeBytes(bytes, "seed.replay");
        // A seed with no Refusal text must read whole, its tail giving exactly one bullet.
        if (seed.Refusal.empty()) {
            EXPECT_EQ(read.Outcome, ReplayOutcome::Whole) << seed.Name << ": " << read.Line;
            EXPECT_EQ(read.Start.Bullets.size(), 1u) << seed.Name;
        } else {
            EXPECT_EQ(read.Outcome, ReplayOutcome::Refused) << seed.Name;
            // Its reason may differ: the bytes after the tints are read too.
            EXPECT_EQ(read.Line.rfind("Replay \"seed.replay\" refused: start state: ", 0), 0u) << seed.Name << ": " << read.Line;
        }
    }
}

// Broken files, each made from a good one by changing one thing: refused, or,
// when only its end is missing (what a crash or a kill leaves), read up to
// its cut. A changed byte or run of bytes anywhere, its records' kinds and
// lengths included, is a refusal, never taken for a cut.
TEST(ReplayFile, BrokenFilesAreRefusedOrReadUpToTheirCutWithOneLine)
{
    // The name appears only in the expected lines; every case is read from memory.
    const std::string name = "/replays/broken.replay";
    const ReplayStart start = EmptyStart({{0, 1}, {1500, 2}, {139999, 3}});
    const std::vector<ReplayFrame> frames = SampleFrames(130);
    const WholeRecording recording = SampleRecording("canyon", start, frames, SampleEnd(2));
    // The good file is written with pauses, so paused runs are inside the blocks that the cases
    // below change.
    const std::vector<std::uint8_t> goodBytes = WrittenBytes(recording, SamplePaused(130));
    const std::size_t size = goodBytes.size();
    // Every case below is one change to these bytes, so the unchanged bytes must first read whole
    // with an empty line.
    ASSERT_EQ(ReadWholeBytes(goodBytes, name).Line, "");
    KeepAsFuzzSeed("small.replay", goodBytes);
    const ReplayPieces good = PiecesOf(goodBytes);
    // RecordSpans gives each record's offset, kind, length and frames; the expected positions and
    // frame counts below come from it.
    const std::vector<RecordSpan> spans = RecordSpans(goodBytes);
    ASSERT_GE(spans.size(), 6u) << "a header, a start, three blocks or more, an end";
    ASSERT_EQ(spans.back().End(), size);
    const RecordSpan& block1 = spans[2];
    const RecordSpan& block2 = spans[3];
    const RecordSpan& endSpan = spans.back();
    // frameWith changes frame 17, which must lie in the first block.
    ASSERT_GT(block1.Frames, 17u);

    // Pieces with one change.
    const auto withHeader = [&good](const ReplayHeader& header) {
        // Only one piece is swapped, so every other record keeps its good bytes. The expected
        // lines name the changed content, not a damaged record, so the swapped payload is framed
        // anew by Assemble.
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
    const auto appended = [&goodBytes](ReplayRecordKind kind, const std::vector<std::uint8_t>& payload) {
        // The record goes after the end record, where the reader expects nothing more.
        std::vector<std::uint8_t> bytes = goodBytes;
        AppendRecord(bytes, kind, payload);
        return bytes;
    };
    const auto beforeEnd = [&good](ReplayRecordKind kind, const std::vector<std::uint8_t>& payload) {
        ReplayPieces pieces = good;
        // The end is dropped, the record added, then the good end put back, so the extra record
        // sits exactly where frames or the end are due.
        pieces.End.reset();
        std::vector<std::uint8_t> bytes = Assemble(pieces);
        AppendRecord(bytes, kind, payload);
        AppendRecord(bytes, EndRecord, *good.End);
        return bytes;
    };
    const auto header = [](auto change) {
        // header and startWith apply the given change to a copy of the sample, so each case
        // changes one field.
        ReplayHeader h = SampleHeader();
        change(h);
        return h;
    };
    const auto startWith = [&start](auto change) {
        ReplayStart s = start;
        change(s);
        return EncodeStart(s);
    };
    // The first block, its frames one entry each, frame 17 changed.
    const auto frameWith = [&frames, &block1](auto change) {
        // The first block's frames are re-encoded as a block starting at frame 0, with only frame
        // 17 changed.
        std::vector<ReplayFrame> first(frames.begin(), frames.begin() + block1.Frames);
        change(first[17]);
        return FrameBlock(0, first);
    };
    // A first block of one hand-made frame: its head, its flags when the head
    // says so, the frame time (8333 us), the pointer, then `rest`.
    const auto oneFrame = [](std::uint8_t head, std::uint8_t flags, const std::vector<std::uint8_t>& rest) {
        std::vector<std::uint8_t> heads = {head};
        // Bit 0x80 of the head says that a flags byte follows it.
        if (head & 0x80)
            heads.push_back(flags);
        return EncodeFrames(0, 1, JoinedEntries(heads, {8333}, {0, 0}, rest));
    };
    // A first block of hand-made entries for `count` frames, each field in
    // its stream.
    const auto entries = [](std::uint32_t count, const std::vector<std::uint8_t>& heads,
                            const std::vector<std::int64_t>& times, const std::vector<std::uint8_t>& pointers,
                            const std::vector<std::uint8_t>& rest = {}) {
        // Each field's bytes go into its own stream, so a case can leave one stream short or long.
        return EncodeFrames(0, count, JoinedEntries(heads, times, pointers, rest));
    };
    // A first block of `blockFrames`: one plain frame (no flags, 1000 us, the
    // pointer unmoved) and then a run: head, flags, count, microseconds.
    const auto frameAndRun = [](std::uint32_t blockFrames, std::uint8_t head, std::uint8_t flags, std::uint64_t count,
                                std::uint64_t microseconds) {
        ByteWriter rest;
        rest.Varint(count);
        rest.Varint(microseconds);
        // The heads stream holds 0 for the plain first frame, then the run's head and flags. Only
        // the first frame has a time and a pointer; the run's count and microseconds are varints
        // in the rest.
        return EncodeFrames(0, blockFrames, JoinedEntries({0, head, flags}, {1000}, {0, 0}, rest.Bytes));
    };
    const auto varints = [](std::initializer_list<std::uint64_t> values, std::size_t zeros = 0) {
        ByteWriter out;
        for (const std::uint64_t value : values)
            out.Varint(value);
        // The zeros pad the payload, so a count the cases give is checked either against the
        // remaining bytes or against the fixed bound. With 65537 * 21 + 44 zeros the bytes suffice
        // and the 65536 bound refuses; with only 21 + 44 the remaining bytes give the smaller
        // bound of 3.
        out.Bytes.resize(out.Bytes.size() + zeros, 0);
        return out.Bytes;
    };
    const auto packed = [](std::uint32_t first, std::uint32_t count, std::uint32_t raw, std::size_t bytes) {
        ByteWriter p;
        // The payload is a block's first frame, its frame count and its raw size, then `bytes`
        // filler bytes of 0x78 standing for compressed data.
        p.U32(first);
        p.U32(count);
        p.U32(raw);
        p.Bytes.resize(p.Bytes.size() + bytes, 0x78);
        return p.Bytes;
    };
    // A start whose raw bytes give slot 1 one solid cell, its base, then `rest`.
    const auto oneCellSlot = [](const std::vector<std::uint8_t>& rest) {
        ByteWriter raw;
        // All WorldCells bytes start at 0, and cell 5 is given block value 1.
        raw.Bytes.assign(WorldCells, 0);
        raw.Bytes[5] = 1;
        for (int i = 0; i < 3; ++i)
            raw.F32(0.5f);
        raw.Raw(rest.data(), rest.size());
        // 200 zeros follow `rest`, so the data does not end straight after the bytes under test.
        raw.Bytes.resize(raw.Bytes.size() + 200, 0);
        return PackStart(raw.Bytes);
    };
    const auto changed = [&goodBytes](std::size_t at, std::uint8_t mask) {
        std::vector<std::uint8_t> bytes = goodBytes;
        // Bits are flipped by XOR with the mask, so a mask of 0x40 always changes the byte.
        bytes[at] ^= mask;
        return bytes;
    };
    const auto cut = [&goodBytes](std::size_t length) {
        // Only the first `length` bytes are kept, as a file cut at that offset.
        return std::vector<std::uint8_t>(goodBytes.begin(), goodBytes.begin() + static_cast<long>(length));
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The oversized second block changes the file's size, and the expected position text needs
    // that size.
    const std::size_t block2Size = withFrames(1, std::vector<std::uint8_t>((1u << 20) + 1, 0)).size();
    // The first block's frame count as text is also the frame at which the second block must
    // start.
    const std::string blockEntries = std::to_string(block1.Frames);

    struct Case {
        std::string Name;
        std::vector<std::uint8_t> Bytes;
        ReplayOutcome Outcome;
        std::string Line;         // after the file's name: the whole line, or its start
        std::size_t Frames = 0;   // read, when cut
    };
    std::vector<Case> cases = {
        // The preamble.
        {"empty file", {}, ReplayOutcome::Refused, "refused: an empty file"},
        {"bad magic", changed(3, 0x10), ReplayOutcome::Refused,
         "refused: not a replay (it does not start with BRIMRPLY)"},
        {"half a magic", cut(4), ReplayOutcome::Refused, "refused: cut short before its header"},
        {"the first version", [&] { auto b = goodBytes; b[8] = 1; return b; }(), ReplayOutcome::Refused,
         "refused: format version 1; this game reads version 2"},
        {"a version from far ahead", changed(9, 0x01), ReplayOutcome::Refused,
         "refused: format version 258; this game reads version 2"},
        // The header.
        {"no header", [&] { auto b = good.Preamble; AppendRecord(b, StartRecord, good.Start); return b; }(),
         ReplayOutcome::Refused, "refused: a start state where the header is due"},
        {"a header of no bytes", [&] { auto b = good.Preamble; AppendRecord(b, HeaderRecord, {});
             // A header record of no bytes, then a good start: the header's reader runs out inside
             // its first field.
             AppendRecord(b, StartRecord, good.Start); return b; }(),
         ReplayOutcome::Refused, "refused: header: ends inside a field"},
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
         ReplayOutcome::Refused, "refused: a header" + At(10, size - good.Header.size() + 1025) +
                                     " of 1025 bytes, more than 1024"},
        {"header with bytes left over", [&] { ReplayPieces p = good; p.Header.push_back(0); return Assemble(p); }(),
         ReplayOutcome::Refused, "refused: header: 1 bytes left over"},
        {"header cut inside a field", [&] { ReplayPieces p = good; p.Header.resize(p.Header.size() - 2); return Assemble(p); }(),
         ReplayOutcome::Refused, "refused: header: ends inside a field"},
        // The start state.
        {"a header where the start state is due", [&] { auto b = good.Preamble; AppendRecord(b, HeaderRecord, good.Header);
             // The second header sits where the start state is due.
             AppendRecord(b, HeaderRecord, good.Header); return b; }(),
         ReplayOutcome::Refused, "refused: a header where the start state is due"},
        {"start larger than compressed data can hold", [&] { ByteWriter p; p.U32(8u << 20); p.Bytes.resize(14, 0x78); return withStart(p.Bytes); }(),
         ReplayOutcome::Refused, "refused: start state: 8388608 bytes, more than its 10 compressed bytes can hold"},
        {"start larger than its bound", [&] { ByteWriter p; p.U32((8u << 20) + 1); p.Bytes.resize(20000, 0x78); return withStart(p.Bytes); }(),
         ReplayOutcome::Refused, "refused: start state: 8388609 bytes, more than 8388608"},
        {"start record larger than its bound", withStart(std::vector<std::uint8_t>((8u << 20) + 1, 0)),
         ReplayOutcome::Refused, "refused: a start state" + At(spans[1].At, size - good.Start.size() + (8u << 20) + 1) +
                                     " of 8388609 bytes, more than 8388608"},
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
        {"more tint exceptions than channels", withStart(oneCellSlot(varints({4}))),
         ReplayOutcome::Refused, "refused: start state: tint exceptions 4, more than 3"},
        {"tint exceptions beyond any world", withStart(oneCellSlot(varints({std::uint64_t{1} << 40}))),
         ReplayOutcome::Refused, "refused: start state: tint exceptions 1099511627776, more than 3"},
        {"a tint exception beyond the slot", withStart(oneCellSlot(varints({1, 3}))),
         ReplayOutcome::Refused, "refused: start state: a tint exception beyond the slot's cells"},
        {"a tint exception of the kind past the shades", withStart(oneCellSlot({1, 0, 100})),
         ReplayOutcome::Refused, "refused: start state: a tint exception of kind 100"},
        {"a tint exception of kind 254", withStart(oneCellSlot({1, 0, 254})),
         ReplayOutcome::Refused, "refused: start state: a tint exception of kind 254"},
        {"more tint hit bytes than the slot's channels", withStart(oneCellSlot({3, 0, 7, 0, 7, 0, 7, 5})),
         ReplayOutcome::Refused, "refused: start state: tint hit bytes 5, more than 1"},
        {"start with bytes left over", withStart(PackStart(EmptyWorldRaw(varints({0}, 45)))),
         ReplayOutcome::Refused, "refused: start state: 1 bytes left over"},
        // Frame blocks: their frames.
        {"non-finite frame time", withFrames(0, frameWith([nan](ReplayFrame& f) { f.FrameSeconds = nan; })),
         ReplayOutcome::Refused, "refused: frame 17: a frame time that is not a finite number of seconds"},
        {"infinite frame time", withFrames(0, frameWith([infinity](ReplayFrame& f) { f.FrameSeconds = infinity; })),
         ReplayOutcome::Refused, "refused: frame 17: a frame time that is not a finite number of seconds"},
        {"negative frame time", withFrames(0, frameWith([](ReplayFrame& f) { f.FrameSeconds = -0.001f; })),
         ReplayOutcome::Refused, "refused: frame 17: a frame time that is not a finite number of seconds"},
        {"frame time below zero in microseconds", withFrames(0, entries(1, {0}, {-1}, {0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: a frame time out of range"},
        {"frame time beyond 2^31 - 1 microseconds", withFrames(0, entries(1, {0}, {2147483648}, {0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: a frame time out of range"},
        {"too many events", withFrames(0, oneFrame(0x80, 0x01, varints({65537}, 65537 * 2))),
         ReplayOutcome::Refused, "refused: frame 0: events in a frame 65537, more than 65536"},
        {"more events than the block holds", withFrames(0, oneFrame(0x80, 0x01, varints({1000}, 4))),
         ReplayOutcome::Refused, "refused: frame 0: events in a frame 1000, more than 2"},
        {"flagged events, none there", withFrames(0, oneFrame(0x80, 0x01, varints({0}))),
         ReplayOutcome::Refused, "refused: frame 0: a frame flagged with events that has none"},
        {"event of type 9", withFrames(0, oneFrame(0x80, 0x01, varints({1, 9, 0}))),
         ReplayOutcome::Refused, "refused: frame 0: an event of type 9"},
        {"another screen's pause said of the host's place", withFrames(0, frameWith([](ReplayFrame& f) { f.Events = {{ReplayPlacePause, 0}}; })),
         ReplayOutcome::Refused, "refused: frame 17: an event code of 0"},
        {"another screen's absence in a fifth place", withFrames(0, frameWith([](ReplayFrame& f) { f.Events = {{ReplayPlaceAway, 4}}; })),
         ReplayOutcome::Refused, "refused: frame 17: an event code of 4"},
        {"key code beyond the keyboard", withFrames(0, frameWith([](ReplayFrame& f) { f.Events = {{ReplayKeyPressed, 101}}; })),
         ReplayOutcome::Refused, "refused: frame 17: an event code of 101"},
        {"a focus event with a code", withFrames(0, oneFrame(0x80, 0x01, varints({1, 2, 6}))),
         ReplayOutcome::Refused, "refused: frame 0: an event code of 3"},
        {"an event code beyond 32 bits", withFrames(0, oneFrame(0x80, 0x01, varints({1, 4, std::uint64_t{1} << 32}))),
         ReplayOutcome::Refused, "refused: frame 0: an event code out of range"},
        {"too many random numbers", withFrames(0, oneFrame(0x80, 0x02, varints({1025}, 1025))),
         ReplayOutcome::Refused, "refused: frame 0: random numbers in a frame 1025, more than 1024"},
        {"flagged random numbers, none there", withFrames(0, oneFrame(0x80, 0x02, varints({0}))),
         ReplayOutcome::Refused, "refused: frame 0: a frame flagged with random numbers that has none"},
        {"random number beyond RAND_MAX", withFrames(0, oneFrame(0x80, 0x02, varints({1, 2147483648u}))),
         ReplayOutcome::Refused, "refused: frame 0: a random number 2147483648, more than 2147483647"},
        {"a digest cut short", withFrames(0, oneFrame(0x80, 0x04, {1, 2, 3})),
         ReplayOutcome::Refused, "refused: frame 0: ends inside a field"},
        {"unknown frame flags", withFrames(0, oneFrame(0x80, 0x80, {})),
         ReplayOutcome::Refused, "refused: frame 0: a frame with unknown flags"},
        {"a flags byte of 0", withFrames(0, oneFrame(0x80, 0x00, {})),
         ReplayOutcome::Refused, "refused: frame 0: a frame with unknown flags"},
        {"places without the player's", withFrames(0, entries(1, {0x80, 0x40, 0x02}, {0}, {0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: places played by people of 2"},
        {"a fifth place", withFrames(0, entries(1, {0x80, 0x40, 0x11}, {0}, {0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: places played by people of 17"},
        {"another place's keys beyond those polled", withFrames(0, entries(1, {0x80, 0x40, 0x03, 0x80}, {0}, {0, 0, 0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: keys or buttons beyond those the match polls"},
        {"pointer beyond 32 bits", withFrames(0, [&] { ByteWriter p; p.Zigzag(2147483648); p.Zigzag(0);
             // 2147483648 is one more than the largest 32-bit signed value; the second coordinate
             // is 0.
             return entries(1, {0}, {1}, p.Bytes); }()),
         ReplayOutcome::Refused, "refused: frame 0: a pointer position out of range"},
        {"varint beyond 64 bits", withFrames(0, oneFrame(0x80, 0x02, std::vector<std::uint8_t>(11, 0xff))),
         ReplayOutcome::Refused, "refused: frame 0: a varint beyond 64 bits"},
        {"a time beyond 64 bits across its streams", withFrames(0, [] { FrameStreams f; f.Heads.U8(0);
             // The time's bytes are split between its low and high streams, so the overflow
             // appears only when the two are read together.
             f.TimeLow.U8(0xff); f.TimeHigh.Raw(std::vector<std::uint8_t>(9, 0xff).data(), 9); f.Pointers.U8(0); f.Pointers.U8(0);
             return EncodeFrames(0, 1, f.Joined()); }()),
         ReplayOutcome::Refused, "refused: frame 0: a varint beyond 64 bits"},
        {"a stream's length past the entries", withFrames(0, EncodeFrames(0, 1, {9, 1, 0, 2, 0, 2, 0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: a stream of length 9, more than 7"},
        {"streams longer than the entries together", withFrames(0, EncodeFrames(0, 1, {5, 5, 0, 0, 0, 0, 0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: streams longer than the block's entries"},
        {"a stream's length beyond 64 bits", withFrames(0, EncodeFrames(0, 1, std::vector<std::uint8_t>(12, 0xff))),
         ReplayOutcome::Refused, "refused: frame 0: a varint beyond 64 bits"},
        {"a stream read short of its end", withFrames(0, entries(1, {0}, {1000}, {0, 0, 7})),
         ReplayOutcome::Refused, "refused: frame block 1 holds more than its frame count"},
        {"the rest read short of its end", withFrames(0, entries(1, {0}, {1000}, {0, 0}, {7})),
         ReplayOutcome::Refused, "refused: frame block 1 holds more than its frame count"},
        {"a frame time missing from its stream", withFrames(0, entries(1, {0}, {}, {0, 0})),
         ReplayOutcome::Refused, "refused: frame 0: ends inside a field"},
        // Runs.
        {"a run at a block's start", withFrames(0, entries(5, {0x80, 0x20}, {}, {}, {5, 0x88, 0x27})),
         ReplayOutcome::Refused, "refused: frame 0: a run with no frame before it in its block"},
        {"a run of no frames", withFrames(0, frameAndRun(2, 0x80, 0x20, 0, 0)),
         ReplayOutcome::Refused, "refused: frame 1: a run of 0 frames"},
        {"a run of 2^32 frames", withFrames(0, frameAndRun(2, 0x80, 0x20, std::uint64_t{1} << 32, 0)),
         ReplayOutcome::Refused, "refused: frame 1: a run of 4294967296 frames"},
        {"a run that lasts a microsecond too long", withFrames(0, frameAndRun(4, 0x80, 0x20, 3, 3 * 2147483646ull + 1)),
         ReplayOutcome::Refused, "refused: frame 1: a run whose frames last too long"},
        {"a run with other flags", withFrames(0, frameAndRun(2, 0x80, 0x21, 1, 5)),
         ReplayOutcome::Refused, "refused: frame 1: a run with more than its count and duration"},
        {"a run with keys in its head", withFrames(0, frameAndRun(2, 0x81, 0x20, 1, 5)),
         ReplayOutcome::Refused, "refused: frame 1: a run with more than its count and duration"},
        {"a run longer than its block", withFrames(0, frameAndRun(3, 0x80, 0x20, 10, 5)),
         ReplayOutcome::Refused, "refused: frame block 1 holds more than its frame count"},
        // Frame blocks as records.
        {"a block of no frames", withFrames(0, EncodeFrames(0, 0, {})),
         ReplayOutcome::Refused, "refused: frame block 1: no frames"},
        {"a block of frames beyond frame 2^32 - 1", withFrames(0, EncodeFrames(5, 0xffffffffu, {0, 0, 0, 0})),
         ReplayOutcome::Refused, "refused: frame block 1: frames beyond frame 4294967295"},
        {"more frames than the block's entries", withFrames(0, [&] { std::vector<ReplayFrame> f(frames.begin(), frames.begin() + block1.Frames);
             // Byte 4 is the low byte of the frame count, which comes after the four-byte first
             // frame. Adding one leaves the entries one frame short, so the reader asks for a
             // frame after the last.
             auto p = FrameBlock(0, f); p[4] += 1; return p; }()),
         ReplayOutcome::Refused, "refused: frame " + blockEntries + ": no further frame"},
        {"fewer frames than the block's entries", withFrames(0, [&] { std::vector<ReplayFrame> f(frames.begin(), frames.begin() + block1.Frames);
             // Subtracting one leaves entries over after the last counted frame.
             auto p = FrameBlock(0, f); p[4] -= 1; return p; }()),
         ReplayOutcome::Refused, "refused: frame block 1 holds more than its frame count"},
        {"entries larger than their bound", withFrames(0, packed(0, 1, (4u << 20) + 1, 5000)),
         ReplayOutcome::Refused, "refused: frame block 1: 4194305 bytes, more than 4194304"},
        {"entries larger than compressed data can hold", withFrames(0, packed(0, 1, 1000000, 10)),
         ReplayOutcome::Refused, "refused: frame block 1: 1000000 bytes, more than its 10 compressed bytes can hold"},
        {"entries that do not inflate to their size", [&] { auto p = good.Blocks[0]; p[8] ^= 1; return withFrames(0, p); }(),
         ReplayOutcome::Refused, "refused: frame block 1: does not inflate to the"},
        {"a block cut inside its head", withFrames(0, {0, 0, 0, 0, 1}),
         ReplayOutcome::Refused, "refused: frame block 1: ends inside a field"},
        {"frame block larger than its bound", withFrames(1, std::vector<std::uint8_t>((1u << 20) + 1, 0)),
         ReplayOutcome::Refused, "refused: a frame block" + At(block2.At, block2Size) + " of 1048577 bytes, more than 1048576"},
        {"frame block out of order", withFrames(1, good.Blocks[0]),
         ReplayOutcome::Refused, "refused: frame block 2 starts at frame 0 where frame " + blockEntries + " was due"},
        {"a record of an unknown kind", beforeEnd(static_cast<ReplayRecordKind>('X'), {}),
         ReplayOutcome::Refused, "refused: a record where frames or the end are due"},
        {"a record of an unknown kind with a payload", beforeEnd(static_cast<ReplayRecordKind>('X'), {1, 2, 3}),
         ReplayOutcome::Refused, "refused: a record" + At(endSpan.At, size + RecordFrameBytes + 3) + " of 3 bytes, more than 0"},
        {"a second header", beforeEnd(HeaderRecord, good.Header),
         ReplayOutcome::Refused, "refused: a header where frames or the end are due"},
        {"a second start state", beforeEnd(StartRecord, good.Start),
         ReplayOutcome::Refused, "refused: a start state where frames or the end are due"},
        // The end.
        {"end counting other frames", withEnd(EncodeEnd(ReplayEnd{131, 0, 0, 0, 0})),
         ReplayOutcome::Refused, "refused: the end record counts 131 frames, the file holds 130"},
        {"an ending of 4", withEnd(EncodeEnd(ReplayEnd{130, 4, 0, 0, 0})),
         ReplayOutcome::Refused, "refused: end record: an ending of 4"},
        {"an ending of -3", withEnd(EncodeEnd(ReplayEnd{130, -3, 0, 0, 0})),
         ReplayOutcome::Refused, "refused: end record: an ending of -3"},
        {"an end record one byte short", [&] { auto e = *good.End; e.pop_back(); return withEnd(e); }(),
         ReplayOutcome::Refused, "refused: end record: ends inside a field"},
        {"an end record one byte long", [&] { auto e = *good.End; e.push_back(0); return withEnd(e); }(),
         ReplayOutcome::Refused, "refused: an end record" + At(endSpan.At, size + 1) + " of 26 bytes, more than 25"},
        {"bytes after the end", [&] { auto b = goodBytes; b.insert(b.end(), {0, 0, 0}); return b; }(),
         ReplayOutcome::Refused, "refused: 3 bytes after the end record"},
        {"a second end record", appended(EndRecord, *good.End),
         ReplayOutcome::Refused, "refused: 38 bytes after the end record"},
        {"a frame block after the end", appended(FramesRecord, good.Blocks.back()),
         ReplayOutcome::Refused, "refused: " + std::to_string(RecordFrameBytes + good.Blocks.back().size()) +
                                     " bytes after the end record"},
        {"the end where the start state is due", [&] { auto b = good.Preamble; AppendRecord(b, HeaderRecord, good.Header);
             // The end record comes straight after the header, where the start state is due.
             AppendRecord(b, EndRecord, *good.End); return b; }(),
         ReplayOutcome::Refused, "refused: an end record where the start state is due"},
        {"the whole file", goodBytes, ReplayOutcome::Whole, ""},
    };

    // Only the hand-written cases above, and the cut cases, are kept as fuzz seeds, so the many
    // generated refusals do not crowd the corpus.
    const std::size_t handMade = cases.size();

    // Every byte of every record's head changed (its kind, its length, its
    // checksum), bytes of every payload and payload checksum, and runs of
    // zeros and of 0xff bytes in and across every record: refused at the
    // first record they change.
    const auto refusalAt = [&spans](const std::vector<std::uint8_t>& bytes, std::size_t first) {
        for (const RecordSpan& span : spans)
            if (first < span.End())
                return first < span.At + RecordHeadBytes
                           ? "refused: the head of the record" + At(span.At, bytes.size()) +
                                 " is damaged (its checksum fails)"
                           : std::string("refused: the ") + KindName(span.Kind) + At(span.At, bytes.size()) +
                                 " is damaged (its checksum fails)";
        return std::string("(nothing changed)");
    };
    for (std::size_t r = 0; r < spans.size(); ++r) {
        const RecordSpan& span = spans[r];
        const std::string record = std::string(KindName(span.Kind)) + " " + std::to_string(r);
        for (std::size_t b = 0; b < RecordHeadBytes; ++b)
            cases.push_back({record + ": head byte " + std::to_string(b), changed(span.At + b, 1u << (b % 8)),
                             ReplayOutcome::Refused, refusalAt(goodBytes, span.At + b)});
        const std::size_t payload = span.At + RecordHeadBytes;
        // These are the payload's first, middle and last bytes, then two bytes past the payload,
        // which lie among the record's own closing bytes.
        for (const std::size_t at : {payload, payload + span.Length / 2, payload + span.Length - 1,
                                     payload + span.Length, payload + span.Length + 3})
            cases.push_back({record + ": byte " + std::to_string(at), changed(at, 0x40), ReplayOutcome::Refused,
                             refusalAt(goodBytes, at)});
        for (const std::uint8_t fill : {0x00, 0xff})
            for (const std::size_t from : {span.At, payload + span.Length / 2 - std::min<std::size_t>(span.Length / 2, 8),
                                           span.End() - 8}) {
                std::vector<std::uint8_t> bytes = goodBytes;
                const std::size_t to = std::min(from + 16, bytes.size());
                std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to), fill);
                // A fill over bytes that already hold the fill value changes nothing there, so the
                // record expected is the one holding the first byte that really differs. A run
                // that changes nothing is skipped.
                const auto first = std::mismatch(bytes.begin(), bytes.end(), goodBytes.begin()).first;
                if (first == bytes.end())
                    continue;
                cases.push_back({record + ": a run of " + std::to_string(fill) + " from byte " + std::to_string(from), bytes,
                                 ReplayOutcome::Refused,
                                 refusalAt(bytes, static_cast<std::size_t>(first - bytes.begin()))});
            }
    }
    // Zeros from a record's start to the end of the file, as a power loss
    // leaves it, are a cut there; anything else there is damage.
    {
        std::vector<std::uint8_t> bytes = goodBytes;
        // 0xff from block 2 on is damage, refused at block 2's head.
        std::fill(bytes.begin() + static_cast<long>(block2.At), bytes.end(), 0xff);
        cases.push_back({"the rest from block 2 on filled with 255", bytes, ReplayOutcome::Refused,
                         refusalAt(bytes, block2.At)});
        // The same bytes are refilled with zeros from block 2 on, which reads as a cut after the
        // first block's frames.
        std::fill(bytes.begin() + static_cast<long>(block2.At), bytes.end(), 0x00);
        cases.push_back({"the rest from block 2 on filled with 0", bytes, ReplayOutcome::Cut,
                         "is cut at byte " + std::to_string(block2.At) + " of " + std::to_string(size) +
                             ", zeros from there to its end, after frame " + std::to_string(block2.FirstFrame) +
                             " (what a power loss leaves)",
                         block2.FirstFrame});
    }

    // Cuts at every record's boundary and inside every record (its head, its
    // payload, its checksum): before the frames the file holds no match and is
    // refused; after, it reads as cut, every frame of the whole blocks before.
    const std::string crash = " (a match whose game was killed or crashed)";
    // The preamble alone holds no header, so it is refused.
    cases.push_back({"cut after the preamble", cut(ReplayPreambleBytes), ReplayOutcome::Refused,
                     "refused: cut short in its header"});
    for (const RecordSpan& span : spans) {
        const std::string kind = KindName(span.Kind);
        // before is the number of frames read when a cut falls inside this record: all of them
        // inside the end record, the span's first frame otherwise. after adds a whole frame
        // block's frames, for a cut at its end.
        const std::size_t before = span.Kind == EndRecord ? frames.size() : span.FirstFrame;
        const std::size_t after = span.Kind == FramesRecord ? span.FirstFrame + span.Frames : before;
        // The cuts fall 1, 5 and 8 bytes into the record, at its head's end, in the middle of its
        // payload, and 4 and 1 bytes before its end.
        for (const std::size_t length : {span.At + 1, span.At + 5, span.At + 8, span.At + RecordHeadBytes,
                                         span.At + RecordHeadBytes + span.Length / 2, span.End() - 4, span.End() - 1}) {
            const std::string what = "cut at byte " + std::to_string(length) + " inside the " + kind;
            // A header or start state cut short leaves no match to replay, so the file is refused.
            if (span.Kind == HeaderRecord || span.Kind == StartRecord)
                cases.push_back({what, cut(length), ReplayOutcome::Refused, "refused: cut short in its " + kind});
            else if (length < span.At + RecordHeadBytes)
                cases.push_back({what, cut(length), ReplayOutcome::Cut,
                                 "is cut inside a record's head" + At(span.At, length) + " after frame " +
                                     std::to_string(before) + crash,
                                 before});
            else
                cases.push_back({what, cut(length), ReplayOutcome::Cut,
                                 "is cut inside its " + kind + At(span.At, length) + " after frame " +
                                     std::to_string(before) + crash,
                                 before});
        }
        // A cut exactly at a record's end: after the header it is refused, since the start state
        // is due. After the start or a block it reads as cut. After the end record the file is
        // whole and is already a case.
        if (span.Kind == HeaderRecord)
            cases.push_back({"cut after the header", cut(span.End()), ReplayOutcome::Refused,
                             "refused: cut short in its start state"});
        else if (span.Kind != EndRecord)
            cases.push_back({"cut after the " + kind + " at byte " + std::to_string(span.At), cut(span.End()),
                             ReplayOutcome::Cut,
                             "is cut before its end record after frame " + std::to_string(after) + crash, after});
    }

    for (const Case& c : cases) {
        // The case's index comes from its address, so each seed file name stays the same from run
        // to run.
        if (&c - cases.data() < static_cast<long>(handMade) || c.Outcome == ReplayOutcome::Cut)
            KeepAsFuzzSeed("case-" + std::to_string(&c - cases.data()) + ".replay", c.Bytes);
        const WholeRecording read = ReadWholeBytes(c.Bytes, name);
        EXPECT_EQ(read.Outcome, c.Outcome) << c.Name << ": " << read.Line;
        if (c.Outcome == ReplayOutcome::Whole) {
            EXPECT_EQ(read.Line, "") << c.Name;
            continue;
        }
        // The line must begin with Replay, the quoted name, then the case's text, which for some
        // cases is only the start of the line.
        EXPECT_EQ(read.Line.rfind("Replay \"" + name + "\" " + c.Line, 0), 0u) << c.Name << ": " << read.Line;
        // A line must be one line, so it must contain no line breaks.
        EXPECT_EQ(std::count(read.Line.begin(), read.Line.end(), '\n'), 0) << c.Name;
        EXPECT_FALSE(read.End) << c.Name;
        if (c.Outcome == ReplayOutcome::Cut) {
            // A cut must equal the recording's first c.Frames frames with no end record.
            WholeRecording prefix = recording;
            prefix.Frames.resize(c.Frames);
            prefix.End.reset();
            ExpectSameRecording(prefix, read);
        }
    }
}

// A power loss can leave a file whose last blocks were never written, read
// as zeros: zeros from the end of a whole record to the end of the file are
// a cut there, and everything before them replays. Anything else after whole
// records is damage: a byte that is not 0 anywhere in the zeros, zeros that
// begin inside a record, zeros after the end record. The file is read in
// pieces (zeros longer than one of them) and from memory, alike.
TEST(ReplayFile, ZerosAfterWholeRecordsAreACut)
{
    const fs::path dir = MakeTempDir("replay-zeros");
    const std::vector<ReplayFrame> frames = SampleFrames(600);
    // The start is EmptyStart with one pair, so the file is small but holds at least six records.
    const WholeRecording recording = SampleRecording("island", EmptyStart({{3, 2}}), frames, SampleEnd(ReplayClosed));
    const std::vector<std::uint8_t> goodBytes = WrittenBytes(recording, SamplePaused(600));
    const std::vector<RecordSpan> spans = RecordSpans(goodBytes);
    ASSERT_GE(spans.size(), 6u);
    const RecordSpan& start = spans[1];
    const RecordSpan& block = spans[3];
    const RecordSpan& end = spans.back();
    constexpr std::size_t Zeros = 300000;  // more than a read's piece
    // The file up to `at`, then `zeros` zeros, then `tail`.
    const auto zeroed = [&goodBytes](std::size_t at, std::size_t zeros, const std::vector<std::uint8_t>& tail = {}) {
        // The file is kept up to `at`, then zeros are added, then `tail`.
        std::vector<std::uint8_t> bytes(goodBytes.begin(), goodBytes.begin() + static_cast<long>(at));
        bytes.resize(at + zeros, 0);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const std::string power = " (what a power loss leaves)";
    const auto cutAt = [&power](std::size_t at, std::size_t size, std::size_t before) {
        // The position is measured in the zeroed file, so its size is where the zeros end.
        return "is cut" + At(at, size) + ", zeros from there to its end, after frame " + std::to_string(before) + power;
    };
    struct Case {
        std::string Name;
        std::vector<std::uint8_t> Bytes;
        ReplayOutcome Outcome;
        std::string Line;  // after the file's name
        std::size_t Frames = 0;
    } cases[] = {
        {"zeros after the start state", zeroed(start.End(), Zeros), ReplayOutcome::Cut,
         cutAt(start.End(), start.End() + Zeros, 0), 0},
        {"zeros after block 2", zeroed(block.End(), Zeros), ReplayOutcome::Cut,
         cutAt(block.End(), block.End() + Zeros, block.FirstFrame + block.Frames), block.FirstFrame + block.Frames},
        {"zeros where the end record was", zeroed(end.At, end.End() - end.At), ReplayOutcome::Cut,
         cutAt(end.At, end.End(), frames.size()), frames.size()},
        {"zeros as long as a record's head", zeroed(block.End(), RecordHeadBytes), ReplayOutcome::Cut,
         cutAt(block.End(), block.End() + RecordHeadBytes, block.FirstFrame + block.Frames),
         block.FirstFrame + block.Frames},
        {"zeros shorter than a record's head", zeroed(block.End(), 5), ReplayOutcome::Cut,
         "is cut inside a record's head" + At(block.End(), block.End() + 5), block.FirstFrame + block.Frames},
        {"zeros ending in a 1", zeroed(block.End(), Zeros, {1}), ReplayOutcome::Refused,
         "refused: the head of the record" + At(block.End(), block.End() + Zeros + 1) +
             " is damaged (its checksum fails)"},
        {"zeros with a 1 in their middle",
         [&] {
             // One byte of 1 in the middle of the zeros makes the whole run damage from where it
             // begins.
             std::vector<std::uint8_t> bytes = zeroed(block.End(), Zeros);
             bytes[block.End() + Zeros / 2] = 1;
             return bytes;
         }(),
         ReplayOutcome::Refused,
         "refused: the head of the record" + At(block.End(), block.End() + Zeros) + " is damaged (its checksum fails)"},
        {"zeros from inside a block", zeroed(block.At + RecordHeadBytes + 10, Zeros), ReplayOutcome::Refused,
         "refused: the frame block" + At(block.At, block.At + RecordHeadBytes + 10 + Zeros) +
             " is damaged (its checksum fails)"},
        {"zeros after the end record", zeroed(end.End(), 4096), ReplayOutcome::Refused,
         "refused: 4096 bytes after the end record"},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "zeros.replay";
        // Every case overwrites the same file before it is read.
        WriteBytes(path, std::string(c.Bytes.begin(), c.Bytes.end()));
        // The file, read in pieces, and the same bytes read from memory must give the same
        // outcome, line and frames.
        for (const WholeRecording& read : {ReadWholeFile(path.string()), ReadWholeBytes(c.Bytes, path.string())}) {
            EXPECT_EQ(read.Outcome, c.Outcome) << c.Name << ": " << read.Line;
            EXPECT_EQ(read.Line.rfind("Replay \"" + path.string() + "\" " + c.Line, 0), 0u) << c.Name << ": " << read.Line;
            if (c.Outcome != ReplayOutcome::Cut)
                continue;
            WholeRecording prefix = recording;
            prefix.Frames.resize(c.Frames);
            prefix.End.reset();
            ExpectSameRecording(prefix, read);
        }
    }
}

// What is not a regular file of a sensible size is refused before a byte of
// it is read, without waiting for a FIFO; the line names the file. A file of
// exactly the bound is read (and refused for what it holds).
TEST(ReplayFile, HostileFilesAreRefusedBeforeTheyAreRead)
{
    const fs::path dir = MakeTempDir("replay-hostile");
    // A directory must be refused by its type, before any read.
    fs::create_directory(dir / "folder.replay");
    // Opening a FIFO for reading would wait for a writer, so the Deadline below turns a hang into
    // a failure.
    ASSERT_EQ(::mkfifo((dir / "fifo.replay").c_str(), 0600), 0);
    // /dev/zero is a character device whose reads never end, so only its type can stop it.
    fs::create_symlink("/dev/zero", dir / "zero.replay");
    // Both the dangling link and the missing file give the system's "No such file or directory".
    fs::create_symlink(dir / "nowhere", dir / "dangling.replay");
    for (const auto& [file, bytes] : {std::pair{"huge.replay", MaxReplayFileBytes + 1},
                                      std::pair{"bound.replay", MaxReplayFileBytes}}) {
        std::ofstream sparse(dir / file, std::ios::binary);
        // Seeking to one byte before the size and writing one zero makes a file of exactly that
        // size without writing the rest, so a file one byte past MaxReplayFileBytes costs little
        // disk.
        sparse.seekp(static_cast<std::streamoff>(bytes - 1));
        sparse.put('\0');
    }
    // The names below are relative, so they are read from inside this directory and the lines hold
    // them as written.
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
        {"huge.replay", "refused: 67108865 bytes, more than the 67108864 such a file may take"},
        {"bound.replay", "refused: not a replay (it does not start with BRIMRPLY)"},
    };
    // The Deadline limits all seven reads together to 20 s.
    const Deadline deadline(20.0, "reading hostile replays");
    for (const Case& c : cases) {
        const WholeRecording read = ReadWholeFile(c.Name);
        EXPECT_EQ(read.Outcome, ReplayOutcome::Refused) << c.Name;
        EXPECT_EQ(read.Line, "Replay \"" + std::string(c.Name) + "\" " + c.Line);
    }
    // The same bound over bytes in memory.
    const std::vector<std::uint8_t> tooMany(MaxReplayFileBytes + 1, 0);
    // Bytes in memory are held to the same size bound as a file, with the same line.
    EXPECT_EQ(ReadWholeBytes(tooMany, "memory").Line,
              "Replay \"memory\" refused: 67108865 bytes, more than the 67108864 such a file may take");
}

// A read that fails inside the file is a refusal that names the error, never
// the cut a crash leaves; a file that shrinks while it is read is what is
// there, a cut.
TEST(ReplayFile, AFailedReadIsARefusalNotACut)
{
    const fs::path path = MakeTempDir("replay-read-error") / "x.replay";
    const WholeRecording recording = SampleRecording("canyon", EmptyStart({{5, 1}}), SampleFrames(130), SampleEnd(0));
    const std::vector<std::uint8_t> bytes = WrittenBytes(recording, SamplePaused(130));
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    const std::vector<RecordSpan> spans = RecordSpans(bytes);
    ASSERT_GE(spans.size(), 4u);
    // The hook is a lambda without captures, so it reaches its settings through these statics,
    // which keep their values between calls.
    static off_t failFrom = 0;
    static bool shrink = false;
    // The failure starts 20 bytes into the first frame block, after the header and start state.
    failFrom = static_cast<off_t>(spans[2].At + 20);
    // A read that stays wholly before failFrom reads the file. Any other read fails with EIO, or,
    // in shrink mode, returns only the bytes before failFrom and then end of file, as if the file
    // ended there.
    const auto read = [](int file, void* buffer, std::size_t size) -> ssize_t {
        const off_t at = ::lseek(file, 0, SEEK_CUR);
        if (at + static_cast<off_t>(size) <= failFrom)
            return ::read(file, buffer, size);
        if (shrink)
            return at >= failFrom ? 0 : ::read(file, buffer, static_cast<std::size_t>(failFrom - at));
        errno = EIO;
        return -1;
    };
    SetDataFileReadForTests(read);
    // A read error inside the file must give a refusal naming the system's error text, never a
    // cut.
    const WholeRecording failed = ReadWholeFile(path.string());
    shrink = true;
    const WholeRecording shrunk = ReadWholeFile(path.string());
    // The hook is reset so that later reads use the real read.
    SetDataFileReadForTests(nullptr);
    EXPECT_EQ(failed.Outcome, ReplayOutcome::Refused) << failed.Line;
    EXPECT_EQ(failed.Line, "Replay \"" + path.string() + "\" refused: Input/output error");
    EXPECT_EQ(shrunk.Outcome, ReplayOutcome::Cut) << shrunk.Line;
    // The shrunk file ends inside the first frame block, so no frame is read.
    EXPECT_EQ(shrunk.Frames.size(), 0u);
}
