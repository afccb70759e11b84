// Fuzz target of the replay reader (ReplayReader, over memory). Each input is
// read as it is, and again with the checksums of its records put right (so
// that changes inside a record reach the fields behind its checksum); one
// input in eight also from a scratch file, and file and memory must agree.
// Whatever the reader gives must respect every bound of the format, its line
// and end must fit its outcome, reading through with runs passed over whole
// must end alike, and a file read whole or cut must come back
// the same when its header, start state, frames and end are written again by
// the encoders.
//
// A mutator of its own keeps most mutations inside one record and behind its
// checksums: it unpacks a start state or a frame block, mutates the unpacked
// bytes (a start state's mostly after its blocks: the kind of a tint
// exception, the tints, the bullets, the camera), packs them again and puts
// the record's checksums right, so that the fuzzer reaches the tint coding
// and the frame entries instead of stopping at zlib or a checksum. (A shade
// table read one past its end, planted, was found in about 2,600 runs from
// the maps' recordings alone.)
#include "replay/FrameCoding.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "replay/ReplayWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// Frames read from one input at most: a run may hold 2^32 - 1 frames in a
// few bytes, which reading one by one would take minutes over.
constexpr std::uint32_t MostFrames = 200000;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "replay reader fault: %s\n", what);
        std::abort();
    }
}

const std::string& ScratchFile()
{
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/brimolund-fuzz-replay-" + std::to_string(getpid()) + ".replay";
    }();
    return path;
}

std::uint32_t U32At(const std::uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
}

void PutU32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A whole record of an input: where its head starts, its kind and length.
struct Record {
    std::size_t At = 0;
    std::uint8_t Kind = 0;
    std::size_t Length = 0;
    std::size_t End() const { return At + RecordFrameBytes + Length; }
};

// The whole records after the preamble, by the lengths their heads state.
std::vector<Record> Records(const std::uint8_t* data, std::size_t size)
{
    std::vector<Record> records;
    std::size_t at = ReplayPreambleBytes;
    while (at + RecordHeadBytes <= size) {
        const Record record{at, data[at], U32At(data + at + 1)};
        if (size - at < RecordFrameBytes || record.Length > size - at - RecordFrameBytes)
            break;
        records.push_back(record);
        at = record.End();
    }
    return records;
}

// Gives every record's head and payload the checksums they should have.
void PutChecksumsRight(std::vector<std::uint8_t>& bytes)
{
    std::size_t at = ReplayPreambleBytes;
    while (at + RecordHeadBytes <= bytes.size()) {
        PutU32(bytes.data() + at + 5, PayloadChecksum(bytes.data() + at, 5));
        const std::size_t length = U32At(bytes.data() + at + 1);
        if (bytes.size() - at - RecordHeadBytes < length || bytes.size() - at - RecordHeadBytes - length < 4)
            return;
        PutU32(bytes.data() + at + RecordHeadBytes + length, PayloadChecksum(bytes.data() + at + RecordHeadBytes, length));
        at += RecordFrameBytes + length;
    }
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameFrame(const ReplayFrame& a, const ReplayFrame& b)
{
    if (!SameBits(a.FrameSeconds, b.FrameSeconds) || a.Humans != b.Humans || !(a.Inputs == b.Inputs) ||
        a.Randoms != b.Randoms || a.StateDigest != b.StateDigest || a.WorldDigest != b.WorldDigest ||
        a.Events.size() != b.Events.size())
        return false;
    for (std::size_t i = 0; i < a.Events.size(); ++i)
        if (a.Events[i].Type != b.Events[i].Type || a.Events[i].Code != b.Events[i].Code)
            return false;
    return true;
}

bool SameHeader(const ReplayHeader& a, const ReplayHeader& b)
{
    return a.GameVersion == b.GameVersion && a.Build == b.Build && a.Map == b.Map && a.StartTime == b.StartTime &&
           SameBits(a.StartX, b.StartX) && SameBits(a.StartZ, b.StartZ);
}

bool SameStart(const ReplayStart& a, const ReplayStart& b)
{
    if (a.Blocks != b.Blocks || a.Tints.size() != b.Tints.size() || a.Bullets.size() != b.Bullets.size() ||
        std::memcmp(&a.Camera, &b.Camera, sizeof a.Camera) != 0)
        return false;
    for (std::size_t cell = 0; cell < a.Tints.size(); ++cell)
        if (!SameBits(a.Tints[cell].r, b.Tints[cell].r) || !SameBits(a.Tints[cell].g, b.Tints[cell].g) ||
            !SameBits(a.Tints[cell].b, b.Tints[cell].b))
            return false;
    for (std::size_t i = 0; i < a.Bullets.size(); ++i) {
        const ReplayBullet& x = a.Bullets[i];
        const ReplayBullet& y = b.Bullets[i];
        if (!SameBits(x.PosX, y.PosX) || !SameBits(x.PosY, y.PosY) || !SameBits(x.PosZ, y.PosZ) ||
            !SameBits(x.DirX, y.DirX) || !SameBits(x.DirZ, y.DirZ) || x.Owner != y.Owner)
            return false;
    }
    return true;
}

// What one reading gave; the header and start state stay with the reader.
struct Reading {
    ReplayOutcome Outcome = ReplayOutcome::Reading;
    std::string Line;
    std::vector<ReplayFrame> Frames;
    std::optional<ReplayEnd> End;
    bool Capped = false;  // MostFrames reached: the reading stopped there
};

Reading Read(ReplayReader& reader)
{
    Reading reading;
    ReplayFrame frame;
    while (reader.Next(frame)) {
        reading.Frames.push_back(frame);
        if (reading.Frames.size() == MostFrames) {
            reading.Capped = true;
            break;
        }
    }
    Check(reader.FramesRead() == reading.Frames.size(), "FramesRead counts the frames given");
    reading.Outcome = reader.Outcome();
    reading.Line = reader.Line();
    reading.End = reader.End();
    return reading;
}

void CheckBounds(const Reading& r, const ReplayOpening& opening)
{
    if (r.Capped)
        return;
    Check(r.Outcome != ReplayOutcome::Reading, "an outcome once the frames are read");
    Check(r.Line.empty() == (r.Outcome == ReplayOutcome::Whole), "a line when and only when not whole");
    Check(r.Line.find('\n') == std::string::npos, "one line");
    Check(r.Line.empty() || r.Line.rfind("Replay \"", 0) == 0, "the line names the file");
    Check(r.End.has_value() == (r.Outcome == ReplayOutcome::Whole), "an end when and only when whole");
    for (const ReplayFrame& frame : r.Frames)
        Check(CheckReplayFrame(frame).empty(), "frames within bounds");
    if (r.Outcome == ReplayOutcome::Refused)
        return;
    Check(CheckReplayHeader(opening.Header).empty(), "header within bounds");
    Check(CheckReplayStart(opening.Start).empty(), "start state within bounds");
    if (r.End)
        Check(r.End->Frames == r.Frames.size() && CheckReplayEnd(*r.End).empty(), "end within bounds");
}

// The start state written again and read back is the same. Packing a world's
// tints takes milliseconds, so a start state is checked once, not again while
// the fuzzer varies the frames behind it.
void CheckStartRewritten(const std::vector<std::uint8_t>& read, const ReplayStart& start)
{
    static std::vector<std::uint8_t> last;
    if (read == last)
        return;
    const std::vector<std::uint8_t> payload = EncodeStart(start);
    Check(!payload.empty(), "the start state packs");
    ReplayStart again;
    Check(DecodeStart(payload.data(), payload.size(), again).empty(), "the start state written again reads");
    Check(SameStart(start, again), "the start state the same when written again");
    last = read;
}

// The start payload of an empty world: what the frames written again are
// put behind (they read the same behind any start).
const std::vector<std::uint8_t>& EmptyStartPayload()
{
    static const std::vector<std::uint8_t> payload = [] {
        ReplayStart start;
        start.Blocks.assign(WorldCells, 0);
        start.Tints.assign(WorldCells, Tint{0.0f, 0.0f, 0.0f});
        return EncodeStart(start);
    }();
    return payload;
}

// The header, frames and end written again, one entry a frame, in blocks
// the writer's size, read back the same, with the same outcome.
void CheckRewritten(const Reading& r, const ReplayHeader& header)
{
    std::vector<std::uint8_t> bytes;
    AppendPreamble(bytes);
    AppendRecord(bytes, HeaderRecord, EncodeHeader(header));
    AppendRecord(bytes, StartRecord, EmptyStartPayload());
    for (std::size_t first = 0; first < r.Frames.size();) {
        FrameContext context;
        FrameStreams entries;
        std::size_t next = first;
        while (next < r.Frames.size() && next - first < ReplayBlockEntries && entries.Size() < ReplayBlockBytes)
            EncodeFrameEntry(r.Frames[next++], context, entries);
        AppendRecord(bytes, FramesRecord,
                     EncodeFrames(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(next - first),
                                  entries.Joined()));
        first = next;
    }
    if (r.End)
        AppendRecord(bytes, EndRecord, EncodeEnd(*r.End));
    ReplayReader reader(bytes.data(), bytes.size(), "again");
    const Reading again = Read(reader);
    Check(again.Outcome == r.Outcome, "the same outcome when written again");
    Check(again.Frames.size() == r.Frames.size(), "the same frames when written again");
    for (std::size_t i = 0; i < r.Frames.size(); ++i)
        Check(SameFrame(again.Frames[i], r.Frames[i]), "each frame the same when written again");
    Check(SameHeader(reader.Opening().Header, header), "the header the same when written again");
}

// Reading through with every run passed over whole (as the game reads a
// file before it acts on it) ends as reading frame by frame does, having
// counted the same frames.
void CheckRunsPassedOver(const std::vector<std::uint8_t>& bytes, const Reading& reading)
{
    if (reading.Capped)
        return;
    ReplayReader reader(bytes.data(), bytes.size(), ScratchFile());
    ReadThrough(reader);
    Check(reader.Outcome() == reading.Outcome && reader.Line() == reading.Line &&
              reader.FramesRead() == reading.Frames.size() && reader.FramesGiven() <= reading.Frames.size(),
          "runs passed over read as frames one by one");
}

void OneInput(const std::vector<std::uint8_t>& bytes, bool throughFile)
{
    ReplayReader reader(bytes.data(), bytes.size(), ScratchFile());
    const Reading reading = Read(reader);
    CheckBounds(reading, reader.Opening());
    CheckRunsPassedOver(bytes, reading);
    if (reading.Outcome != ReplayOutcome::Refused && !reading.Capped) {
        // The file was read, so its first two records are whole.
        const std::vector<Record> records = Records(bytes.data(), bytes.size());
        Check(records.size() >= 2 && records[1].Kind == StartRecord, "a header and a start state");
        const auto from = bytes.begin() + static_cast<long>(records[1].At + RecordHeadBytes);
        CheckRewritten(reading, reader.Opening().Header);
        CheckStartRewritten(std::vector<std::uint8_t>(from, from + static_cast<long>(records[1].Length)),
                            reader.Opening().Start);
    }
    if (!throughFile)
        return;

    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    Check(file != nullptr, "scratch file");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ReplayReader fromFile(ScratchFile());
    const Reading read = Read(fromFile);
    std::remove(ScratchFile().c_str());  // no file left behind when the run ends
    Check(read.Outcome == reading.Outcome && read.Line == reading.Line && read.Frames.size() == reading.Frames.size(),
          "file and memory agree");
}

// The packed part of a start state (after its u32 size) or a frame block
// (after its first frame, count and size), unpacked; false when it does not
// unpack.
bool Unpack(const std::vector<std::uint8_t>& payload, std::size_t packedAt, std::size_t maxRaw,
            std::vector<std::uint8_t>& raw)
{
    if (payload.size() < packedAt)
        return false;
    const std::uint32_t rawSize = U32At(payload.data() + packedAt - 4);
    if (rawSize > maxRaw)
        return false;
    raw.resize(rawSize);
    uLongf got = rawSize;
    uLong used = static_cast<uLong>(payload.size() - packedAt);
    return uncompress2(raw.data(), &got, payload.data() + packedAt, &used) == Z_OK && got == rawSize;
}

// Where a start state's raw bytes hold the kinds of the tint exceptions given
// by their shade (not by exact bits): the bytes the tint coding bounds by
// its table of shades.
std::vector<std::size_t> ShadeKinds(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::size_t> kinds;
    if (raw.size() <= WorldCells)
        return kinds;
    ByteReader in(raw.data() + WorldCells, raw.size() - WorldCells);
    for (int slot = 0; slot < ReplayMaterials && in.Ok(); ++slot) {
        in.Take(12);  // the base
        const std::uint64_t exceptions = in.Varint();
        for (std::uint64_t e = 0; e < exceptions && in.Ok(); ++e) {
            in.Varint();  // the gap
            const std::size_t at = WorldCells + in.Position();
            if (in.U8() == 255)
                in.Take(4);
            else if (in.Ok())
                kinds.push_back(at);
        }
        in.Take(static_cast<std::size_t>(std::min<std::uint64_t>(in.Varint(), in.Left())));  // the hit bytes
    }
    return kinds;
}

// Mutates bytes [from, end) of `bytes` in place, letting them grow a little.
void MutateTail(std::vector<std::uint8_t>& bytes, std::size_t from)
{
    const std::size_t size = bytes.size() - from;
    bytes.resize(bytes.size() + 64 + size / 16);
    const std::size_t got = LLVMFuzzerMutate(bytes.data() + from, size, bytes.size() - from);
    bytes.resize(from + got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One input in eight (by its length) also goes through a file.
    std::vector<std::uint8_t> bytes(data, data + size);
    OneInput(bytes, size % 8 == 0);
    PutChecksumsRight(bytes);
    if (size > 0 && std::memcmp(bytes.data(), data, size) != 0)
        OneInput(bytes, false);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    std::minstd_rand random(seed);
    const std::vector<Record> records = Records(data, size);
    if (records.empty() || random() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const Record& record = records[random() % records.size()];
    std::vector<std::uint8_t> payload(data + record.At + RecordHeadBytes,
                                      data + record.At + RecordHeadBytes + record.Length);
    // A start state's packed bytes follow its size; a frame block's its first
    // frame, its count and its size.
    const std::size_t packedAt = record.Kind == StartRecord ? 4 : record.Kind == FramesRecord ? 12 : 0;
    std::vector<std::uint8_t> raw;
    if (packedAt > 0 && random() % 8 != 0 &&
        Unpack(payload, packedAt, record.Kind == StartRecord ? MaxStartRawBytes : MaxFramesRawBytes, raw)) {
        // Mostly what follows a start state's blocks: the kind of a tint
        // exception (often near the end of the shades), or any of the tints,
        // the bullets, the camera.
        const std::vector<std::size_t> kinds = record.Kind == StartRecord ? ShadeKinds(raw) : std::vector<std::size_t>();
        const bool behindBlocks = record.Kind == StartRecord && raw.size() > WorldCells && random() % 4 != 0;
        if (!kinds.empty() && random() % 3 == 0)
            raw[kinds[random() % kinds.size()]] = static_cast<std::uint8_t>(random() % 2 ? 95 + random() % 11 : random());
        else
            MutateTail(raw, behindBlocks ? static_cast<std::size_t>(WorldCells) : 0);
        uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
        std::vector<std::uint8_t> packed(packedSize);
        if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
            return LLVMFuzzerMutate(data, size, maxSize);
        payload.resize(packedAt);
        PutU32(payload.data() + packedAt - 4, static_cast<std::uint32_t>(raw.size()));
        payload.insert(payload.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
    } else {
        MutateTail(payload, 0);
    }
    std::vector<std::uint8_t> bytes(data, data + record.At);
    AppendRecord(bytes, static_cast<ReplayRecordKind>(record.Kind), payload);
    bytes.insert(bytes.end(), data + record.End(), data + size);
    if (bytes.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, bytes.data(), bytes.size());
    return bytes.size();
}
