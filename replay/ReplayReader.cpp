#include "replay/ReplayReader.h"

#include "platform/DataFiles.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayRecords.h"

#include <unistd.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

// One record as found at a position of the file.
struct Record {
    enum Status { Complete, Cut, Damaged } State = Cut;
    std::uint8_t Kind = 0;
    const std::uint8_t* Payload = nullptr;
    std::size_t Size = 0;
    std::size_t End = 0;  // the position after it
};

Record RecordAt(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    Record record;
    ByteReader in(data + at, size - at);
    record.Kind = in.U8();
    record.Size = in.U32();
    if (!in.Ok() || in.Left() < record.Size || in.Left() - record.Size < 4)
        return record;
    record.Payload = in.Take(record.Size);
    const std::uint32_t checksum = in.U32();
    record.End = at + in.Position();
    record.State = checksum == RecordChecksum(record.Kind, record.Payload, record.Size) ? Record::Complete
                                                                                       : Record::Damaged;
    return record;
}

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

class Parser {
public:
    Parser(const std::uint8_t* data, std::size_t size, const std::string& name)
        : Data(data), Size(size), Name(name)
    {
    }

    ReplayReadResult Run()
    {
        if (Preamble() && Header() && Start())
            while (NextRecord()) {
            }
        return std::move(Result);
    }

private:
    bool Refuse(const std::string& reason)
    {
        Result = ReplayReadResult{};
        Result.Outcome = ReplayOutcome::Refused;
        Result.Line = "Replay \"" + Name + "\" refused: " + reason;
        return false;
    }

    bool CutShort(const std::string& reason)
    {
        Result.Outcome = ReplayOutcome::CutShort;
        Result.Line = "Replay \"" + Name + "\" ends early: " + reason + "; it holds " +
                      std::to_string(Result.Recording.Frames.size()) + " frames";
        return false;
    }

    bool Preamble()
    {
        if (Size == 0)
            return Refuse("an empty file");
        const std::size_t magic = std::min(Size, sizeof ReplayMagic);
        if (std::memcmp(Data, ReplayMagic, magic) != 0)
            return Refuse("not a replay (it does not start with BRIMRPLY)");
        if (Size < ReplayPreambleBytes)
            return Refuse("cut short before its header");
        const unsigned version = Data[8] | (Data[9] << 8);
        if (version != ReplayFormatVersion)
            return Refuse("format version " + std::to_string(version) + "; this game reads version " +
                          std::to_string(ReplayFormatVersion));
        At = ReplayPreambleBytes;
        return true;
    }

    // The header or start record at At, whole and of this kind; else refused.
    bool Expect(ReplayRecordKind kind, std::size_t maxPayload, Record& record)
    {
        record = RecordAt(Data, Size, At);
        const std::string what = KindName(kind);
        if (record.State == Record::Cut)
            return Refuse("cut short in its " + what);
        if (record.State == Record::Damaged)
            return Refuse(what + " damaged (its checksum fails)");
        if (record.Kind != kind)
            return Refuse("no " + what + " at byte " + std::to_string(At));
        if (record.Size > maxPayload)
            return Refuse(what + " of " + std::to_string(record.Size) + " bytes, more than " +
                          std::to_string(maxPayload));
        At = record.End;
        return true;
    }

    bool Header()
    {
        Record record;
        if (!Expect(HeaderRecord, MaxHeaderPayload, record))
            return false;
        const std::string problem = DecodeHeader(record.Payload, record.Size, Result.Recording.Header);
        return problem.empty() || Refuse("header: " + problem);
    }

    bool Start()
    {
        Record record;
        if (!Expect(StartRecord, MaxStartPayload, record))
            return false;
        const std::string problem = DecodeStart(record.Payload, record.Size, Result.Recording.Start);
        return problem.empty() || Refuse("start state: " + problem);
    }

    // Reads the frame block or end record at At; false once the reading ends.
    bool NextRecord()
    {
        if (At == Size)
            return CutShort("no end record after frame block " + std::to_string(Blocks));
        const Record record = RecordAt(Data, Size, At);
        const std::string where = " at byte " + std::to_string(At) + " of " + std::to_string(Size);
        if (record.State == Record::Cut)
            return CutShort(std::string("cut inside its ") + KindName(record.Kind) + where);
        if (record.State == Record::Damaged) {
            // The tail of a file cut by a crash may hold anything; a damaged
            // record with a whole one after it is damage inside the file.
            if (record.End < Size && RecordAt(Data, Size, record.End).State == Record::Complete)
                return Refuse(std::string(KindName(record.Kind)) + where +
                              " damaged (its checksum fails), with whole records after it");
            return CutShort(std::string(KindName(record.Kind)) + where + " damaged (its checksum fails)");
        }
        if (record.Kind == FramesRecord)
            return Frames(record);
        if (record.Kind == EndRecord)
            return End(record);
        return Refuse("a record of kind " + std::to_string(record.Kind) + where + " where frames or the end are due");
    }

    bool Frames(const Record& record)
    {
        ++Blocks;
        const std::string block = "frame block " + std::to_string(Blocks);
        if (record.Size > MaxFramesPayload)
            return Refuse(block + " of " + std::to_string(record.Size) + " bytes, more than " +
                          std::to_string(MaxFramesPayload));
        const std::string problem = DecodeFrames(record.Payload, record.Size, Result.Recording.Frames);
        if (!problem.empty())
            return Refuse(block + ": " + problem);
        At = record.End;
        return true;
    }

    bool End(const Record& record)
    {
        ReplayEnd end;
        const std::string problem = DecodeEnd(record.Payload, record.Size, end);
        if (!problem.empty())
            return Refuse("end record: " + problem);
        const std::size_t frames = Result.Recording.Frames.size();
        if (end.Frames != frames)
            return Refuse("the end record counts " + std::to_string(end.Frames) + " frames, the file holds " +
                          std::to_string(frames));
        if (record.End != Size)
            return Refuse(std::to_string(Size - record.End) + " bytes after the end record");
        At = record.End;
        Result.Recording.End = end;
        Result.Outcome = ReplayOutcome::Whole;
        return false;
    }

    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::string Name;
    std::size_t At = 0;
    std::size_t Blocks = 0;
    ReplayReadResult Result;
};

std::string Absolute(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::vector<char> directory(4096);
    if (!::getcwd(directory.data(), directory.size()))
        return path;
    return std::string(directory.data()) + "/" + path;
}

}  // namespace

ReplayReadResult ParseReplay(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    return Parser(data, size, name).Run();
}

ReplayReadResult ReadReplay(const std::string& path)
{
    // An absolute path: ReadDataFile would look for a relative name that the
    // working directory lacks among the installed data.
    std::ostringstream report;
    const std::optional<std::vector<char>> bytes = ReadDataFile(Absolute(path), MaxReplayFileBytes, report);
    if (!bytes) {
        std::string reason = report.str();
        const std::string marker = " not read: ";
        const std::size_t cut = reason.find(marker);
        reason = cut == std::string::npos ? std::string("not read") : reason.substr(cut + marker.size());
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        ReplayReadResult result;
        result.Line = "Replay \"" + path + "\" refused: " + reason;
        return result;
    }
    return ParseReplay(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), path);
}
