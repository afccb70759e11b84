/*
 * Reads a recording record by record, from a path, a caller's descriptor or memory, and gives its
 * frames one at a time. Open reads the preamble, then the header and start records. Next then
 * alternates between the current FrameDecoder's frames and NextRecord, which fetches and checks
 * the next record's head, payload and checksum. Every failure ends in Refuse or Cut, which set
 * State and the line in Said, and once State leaves Reading, Next gives no more frames. At counts
 * the bytes consumed and Size, fixed at opening, bounds every read, so file and memory readers
 * share Fetch.
 */
#include "replay/ReplayReader.h"

#include "platform/DataFiles.h"
#include "replay/ReplayRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Names a record kind for the lines; an unknown kind reads as just "record".
const char* KindName(std::uint8_t kind)
{
    switch (kind) {
    case HeaderRecord: return "header";
    case StartRecord: return "start state";
    case FramesRecord: return "frame block";
    case EndRecord: return "end record";
    default: return "record";
    }
}

// Of these names only "end record" takes "an".
const char* Article(std::uint8_t kind) { return kind == EndRecord ? "an " : "a "; }

}  // namespace

ReplayReader::ReplayReader(const std::string& path) : Name(path)
{
    std::string problem;
    // The problem text from opening becomes the refusal's reason.
    File = OpenRegularFile(path, MaxReplayFileBytes, Size, problem);
    if (File < 0) {
        Refuse(problem);
        return;
    }
    Open();
}

ReplayReader::ReplayReader(const std::uint8_t* data, std::size_t size, const std::string& name)
    : Name(name), Memory(data), Size(size)
{
    // The bytes are not copied: the caller's buffer must outlive the reader.
    if (Size > MaxReplayFileBytes) {
        Refuse(std::to_string(Size) + " bytes, more than the " + std::to_string(MaxReplayFileBytes) +
               " such a file may take");
        return;
    }
    Open();
}

ReplayReader::ReplayReader(int file, const std::string& name, bool withStart) : Name(name), WithStart(withStart)
{
    struct stat status {};
    // The destructor closes only this duplicate, so the caller's descriptor stays open. The
    // duplicate shares the caller's file offset, so the seek below moves that too.
    File = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (File < 0 || ::fstat(File, &status) != 0) {
        Refuse(std::strerror(errno));
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        Refuse("not a regular file");
        return;
    }
    Size = static_cast<std::size_t>(status.st_size);
    // A negative st_size or a size past the bound is refused.
    if (status.st_size < 0 || Size > MaxReplayFileBytes) {
        Refuse(std::to_string(Size) + " bytes, more than the " + std::to_string(MaxReplayFileBytes) +
               " such a file may take");
        return;
    }
    // Reading starts at offset 0, whatever position the caller's descriptor had.
    if (::lseek(File, 0, SEEK_SET) != 0) {
        Refuse(std::strerror(errno));
        return;
    }
    Open();
}

ReplayReader::~ReplayReader()
{
    if (File >= 0)
        ::close(File);
}

bool ReplayReader::Refuse(const std::string& reason)
{
    // Dropping the decoder means no frame follows a refusal. Refuse and Cut both return false, so
    // callers can return them directly.
    State = ReplayOutcome::Refused;
    Said = "Replay \"" + Name + "\" refused: " + reason;
    Block.reset();
    return false;
}

bool ReplayReader::Cut(const std::string& reason, const char* cause)
{
    State = ReplayOutcome::Cut;
    // Frames counts every frame given or passed over, so the line names how many whole frames came
    // before the cut.
    Said = "Replay \"" + Name + "\" is cut " + reason + " after frame " + std::to_string(Frames) + " (" + cause + ")";
    return false;
}

bool ReplayReader::ZerosToTheEnd(std::size_t start, const std::uint8_t* head, std::size_t headBytes)
{
    const auto zero = [](const std::uint8_t* from, std::size_t size) {
        return std::all_of(from, from + size, [](std::uint8_t byte) { return byte == 0; });
    };
    // Only a head that was read whole and is all zeros can start a zero tail; any other damaged
    // head is refused.
    if (At - start != headBytes || !zero(head, headBytes))
        return false;
    // In memory a single check covers the rest, and At moves to Size either way.
    if (Memory) {
        const bool zeros = zero(Memory + At, Size - At);
        At = Size;
        return zeros;
    }
    // From a file, the rest is read in pieces of at most 64 KiB, so the buffer stays small
    // whatever the tail's length; a short or failed read gives false.
    std::vector<std::uint8_t> piece(std::min<std::size_t>(Size - At, 64u << 10));
    while (At < Size) {
        const std::size_t got = Fetch(piece.data(), piece.size());
        if (got == 0 || !zero(piece.data(), got))
            return false;
    }
    return true;
}

bool ReplayReader::Short(const std::string& where)
{
    // The end of the file is a cut; a read that failed is no part of the file.
    if (ReadError != 0)
        return Refuse(std::strerror(ReadError));
    return Cut(where);
}

std::size_t ReplayReader::Fetch(std::uint8_t* to, std::size_t size)
{
    // The file's size when it was opened bounds every read: a file that
    // grows meanwhile is read as it was.
    size = std::min(size, Size - At);
    std::size_t got = 0;
    if (Memory) {
        if (size > 0)  // an empty payload's buffer may be null
            std::memcpy(to, Memory + At, size);
        got = size;
    } else {
        // A piece of 0 ends the loop as the end of the file; a negative one records errno first.
        while (got < size) {
            const ssize_t piece = ReadOpenedFile(File, to + got, size - got);
            if (piece < 0)
                ReadError = errno;
            if (piece <= 0)
                break;
            got += static_cast<std::size_t>(piece);
        }
    }
    // At advances only by what was really got.
    At += got;
    return got;
}

void ReplayReader::Open()
{
    std::uint8_t preamble[ReplayPreambleBytes] = {};
    const std::size_t got = Fetch(preamble, sizeof preamble);
    // A read error is refused first. The magic is then compared over only the bytes got, so a
    // short file that matches it as far as it goes is reported as cut short rather than as no
    // replay.
    if (ReadError != 0) {
        Refuse(std::strerror(ReadError));
        return;
    }
    if (got == 0) {
        Refuse("an empty file");
        return;
    }
    if (std::memcmp(preamble, ReplayMagic, std::min(got, sizeof ReplayMagic)) != 0) {
        Refuse("not a replay (it does not start with BRIMRPLY)");
        return;
    }
    if (got < ReplayPreambleBytes) {
        Refuse("cut short before its header");
        return;
    }
    // The version is at bytes 8 and 9 of the preamble, low byte first.
    const unsigned version = preamble[8] | (preamble[9] << 8);
    if (version != ReplayFormatVersion) {
        Refuse("format version " + std::to_string(version) + "; this game reads version " +
               std::to_string(ReplayFormatVersion));
        return;
    }
    // The header and the start state are due, whole: a file without them
    // holds no match to replay.
    for (const ReplayRecordKind due : {HeaderRecord, StartRecord}) {
        std::uint8_t kind = 0;
        if (!NextRecord(kind, Payload)) {
            // A cut inside the opening records becomes a refusal: a cut is taken as one only among
            // frames.
            if (State == ReplayOutcome::Cut)
                Refuse(std::string("cut short in its ") + KindName(due));
            return;
        }
        if (kind != due) {
            Refuse(std::string(Article(kind)) + KindName(kind) + " where the " + KindName(due) + " is due");
            return;
        }
        // Returning here leaves State at Reading, so Next goes on at the first frame record.
        if (due == StartRecord && !WithStart)
            return;
        const std::string problem = due == HeaderRecord
                                        ? DecodeHeader(Payload.data(), Payload.size(), Begin.Header)
                                        : DecodeStart(Payload.data(), Payload.size(), Begin.Start);
        if (!problem.empty()) {
            Refuse(std::string(KindName(due)) + ": " + problem);
            return;
        }
    }
}

bool ReplayReader::NextRecord(std::uint8_t& kind, std::vector<std::uint8_t>& payload)
{
    const std::size_t start = At;
    // `where` names the record's first byte. At == Size here means the file ended cleanly between
    // records but before the end record: a cut.
    const std::string where = " at byte " + std::to_string(start) + " of " + std::to_string(Size);
    if (At == Size)
        return Cut("before its end record");
    std::uint8_t head[RecordHeadBytes] = {};
    if (Fetch(head, sizeof head) < sizeof head)
        return Short("inside a record's head" + where);
    std::uint32_t length = 0;
    if (!ReadRecordHead(head, kind, length)) {
        // What a power loss leaves: the file's last blocks never written,
        // read as zeros, after the last record that was.
        if (ZerosToTheEnd(start, head, sizeof head))
            return Cut("at byte " + std::to_string(start) + " of " + std::to_string(Size) + ", zeros from there to its end,",
                       "what a power loss leaves");
        // A read that failed during the zero scan is refused with that error, not as damage.
        if (ReadError != 0)
            return Refuse(std::strerror(ReadError));
        return Refuse("the head of the record" + where + " is damaged (its checksum fails)");
    }
    // The length is checked against the kind's bound before the payload is sized, so no head can
    // make the payload grow past that bound.
    if (length > MaxPayload(kind))
        return Refuse(std::string(Article(kind)) + KindName(kind) + where + " of " + std::to_string(length) +
                      " bytes, more than " + std::to_string(MaxPayload(kind)));
    payload.resize(length);
    std::uint8_t check[4] = {};
    // The payload and its four-byte checksum must both be whole; a short read is a cut at the
    // file's end, or a refusal after a read error.
    if (Fetch(payload.data(), length) < length || Fetch(check, sizeof check) < sizeof check)
        return Short(std::string("inside its ") + KindName(kind) + where);
    const std::uint32_t checksum = check[0] | (check[1] << 8) | (check[2] << 16) | (std::uint32_t{check[3]} << 24);
    if (checksum != PayloadChecksum(payload.data(), payload.size()))
        return Refuse(std::string("the ") + KindName(kind) + where + " is damaged (its checksum fails)");
    return true;
}

bool ReplayReader::StartBlock(const std::vector<std::uint8_t>& payload)
{
    ++Blocks;
    const std::string block = "frame block " + std::to_string(Blocks);
    // Its unpacked size, the payload's third u32, before it is unpacked.
    if (payload.size() >= 12) {
        const std::uint32_t raw = payload[8] | (payload[9] << 8) | (payload[10] << 16) |
                                  (std::uint32_t{payload[11]} << 24);
        // The min keeps the room left from going below 0. With MostUnpacked 1048576 and 1000000
        // bytes already unpacked, a block stating 60000 bytes is refused, while one stating 48576
        // passes.
        if (raw > MostUnpacked - std::min(MostUnpacked, Unpacked))
            return Refuse(block + " unpacks to " + std::to_string(raw) + " bytes, past the " +
                          std::to_string(MostUnpacked) + " this reading may unpack");
    }
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    const std::string problem = DecodeFrames(payload.data(), payload.size(), first, count, Entries);
    if (!problem.empty())
        return Refuse(block + ": " + problem);
    // Blocks follow each other without gap or overlap: each one's first frame is the count so far.
    if (first != Frames)
        return Refuse(block + " starts at frame " + std::to_string(first) + " where frame " +
                      std::to_string(Frames) + " was due");
    BlockEnd = first + count;
    // Counts the bytes actually unpacked into Entries, which the next block's bound check uses.
    Unpacked += Entries.size();
    // The decoder reads Entries in place, so Entries must not change while the block is current;
    // the next StartBlock replaces both.
    Block.emplace(Entries.data(), Entries.size());
    return true;
}

bool ReplayReader::Finish(const std::vector<std::uint8_t>& payload)
{
    ReplayEnd end;
    const std::string problem = DecodeEnd(payload.data(), payload.size(), end);
    if (!problem.empty())
        return Refuse("end record: " + problem);
    // Frames includes those passed over by SkipRun, so skipping runs keeps this count right.
    if (end.Frames != Frames)
        return Refuse("the end record counts " + std::to_string(end.Frames) + " frames, the file holds " +
                      std::to_string(Frames));
    // Nothing may follow the end record.
    if (At != Size)
        return Refuse(std::to_string(Size - At) + " bytes after the end record");
    Ending = end;
    State = ReplayOutcome::Whole;
    // False even for a whole file: there is no frame to give, and Outcome says Whole.
    return false;
}

bool ReplayReader::Next(ReplayFrame& frame)
{
    while (State == ReplayOutcome::Reading) {
        if (Block) {
            if (Frames < BlockEnd) {
                // The decoder must give a frame for every number below BlockEnd; failing before
                // then is refused.
                if (!Block->Next(frame))
                    return Refuse("frame " + std::to_string(Frames) + ": " + Block->Why());
                ++Frames;
                ++Given;
                return true;
            }
            // At the block's frame count every entry must be used; entries left over are refused.
            if (!Block->Done())
                return Refuse("frame block " + std::to_string(Blocks) + " holds more than its " +
                              "frame count");
            Block.reset();
        }
        std::uint8_t kind = 0;
        if (!NextRecord(kind, Payload))
            return false;
        if (kind == FramesRecord) {
            if (!StartBlock(Payload))
                return false;
        } else if (kind == EndRecord) {
            return Finish(Payload);
        } else {
            // A header or start record after the opening is refused too.
            return Refuse(std::string(Article(kind)) + KindName(kind) + " where frames or the end are due");
        }
    }
    return false;
}

RunRest ReplayReader::SkipRun()
{
    if (State != ReplayOutcome::Reading || !Block)
        return {};
    // Never past the block's frame count: what a run holds beyond it is left
    // for Next to refuse.
    const RunRest rest = Block->SkipRun(BlockEnd - Frames);
    // Frames moves past the skipped frames so that BlockEnd and the end record's count stay in
    // step; Given does not, which is how FramesGiven leaves a run's frames out.
    Frames += static_cast<std::uint32_t>(rest.Frames);
    return rest;
}

ReplayOutcome ReadThrough(ReplayReader& reader, const std::function<void(const ReplayFrame&)>& each)
{
    ReplayFrame frame;
    while (reader.Next(frame)) {
        if (each)
            each(frame);
        else
            reader.SkipRun();
    }
    return reader.Outcome();
}
