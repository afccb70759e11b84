// Fuzz target of the replay reader. Each input is parsed as it is, and again
// with the checksums of its records put right (so that changes inside a
// record reach the fields behind its checksum), from memory by ParseReplay;
// one input in eight also from a scratch file by ReadReplay, and the two must
// agree. Whatever is not
// refused must respect every bound of the format, and must come back the
// same when its header, frames and end are written again by the encoders.
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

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

// Walks the records after the preamble and gives each the checksum of its
// kind, length and payload.
void PutChecksumsRight(std::vector<std::uint8_t>& bytes)
{
    std::size_t at = ReplayPreambleBytes;
    while (at + 5 <= bytes.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 1, 4);
        if (bytes.size() - at - 5 < length || bytes.size() - at - 5 - length < 4)
            return;
        const std::uint32_t sum = RecordChecksum(bytes[at], bytes.data() + at + 5, length);
        for (int i = 0; i < 4; ++i)
            bytes[at + 5 + length + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
        at += RecordFrameBytes + length;
    }
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameFrame(const ReplayFrame& a, const ReplayFrame& b)
{
    if (!SameBits(a.FrameSeconds, b.FrameSeconds) || a.Keys != b.Keys || a.Buttons != b.Buttons ||
        a.MouseX != b.MouseX || a.MouseY != b.MouseY || a.Randoms != b.Randoms || a.StateDigest != b.StateDigest ||
        a.WorldDigest != b.WorldDigest || a.Events.size() != b.Events.size())
        return false;
    for (std::size_t i = 0; i < a.Events.size(); ++i)
        if (a.Events[i].Type != b.Events[i].Type || a.Events[i].Code != b.Events[i].Code)
            return false;
    return true;
}

void CheckBounds(const ReplayReadResult& result)
{
    Check(!result.Line.empty() == (result.Outcome != ReplayOutcome::Whole), "a line when and only when not whole");
    Check(result.Line.find('\n') == std::string::npos, "one line");
    const ReplayRecording& r = result.Recording;
    if (result.Outcome == ReplayOutcome::Refused) {
        Check(r.Frames.empty() && r.Start.Blocks.empty() && !r.End, "a refusal gives nothing");
        return;
    }
    Check(CheckReplayHeader(r.Header).empty(), "header within bounds");
    Check(CheckReplayStart(r.Start).empty(), "start state within bounds");
    for (const ReplayFrame& frame : r.Frames)
        Check(CheckReplayFrame(frame).empty(), "frame within bounds");
    Check(r.End.has_value() == (result.Outcome == ReplayOutcome::Whole), "an end when and only when whole");
    if (r.End)
        Check(r.End->Frames == r.Frames.size() && CheckReplayEnd(*r.End).empty(), "end within bounds");
}

// The header, frames and end written again (the start payload as it was)
// read back the same.
void CheckRewritten(const ReplayReadResult& result, const std::vector<std::uint8_t>& startPayload)
{
    const ReplayRecording& r = result.Recording;
    std::vector<std::uint8_t> bytes;
    AppendPreamble(bytes);
    AppendRecord(bytes, HeaderRecord, EncodeHeader(r.Header));
    AppendRecord(bytes, StartRecord, startPayload);
    for (std::size_t first = 0; first < r.Frames.size(); first += ReplayBlockFrames) {
        const std::size_t count = std::min(ReplayBlockFrames, r.Frames.size() - first);
        AppendRecord(bytes, FramesRecord, EncodeFrames(static_cast<std::uint32_t>(first), r.Frames.data() + first, count));
    }
    if (r.End)
        AppendRecord(bytes, EndRecord, EncodeEnd(*r.End));
    const ReplayReadResult again = ParseReplay(bytes.data(), bytes.size(), "again");
    Check(again.Outcome == result.Outcome, "the same outcome when written again");
    Check(again.Recording.Frames.size() == r.Frames.size(), "the same frames when written again");
    for (std::size_t i = 0; i < r.Frames.size(); ++i)
        Check(SameFrame(again.Recording.Frames[i], r.Frames[i]), "each frame the same when written again");
    Check(again.Recording.Header.Map == r.Header.Map && again.Recording.Header.Build == r.Header.Build &&
              again.Recording.Header.GameVersion == r.Header.GameVersion &&
              again.Recording.Header.StartTime == r.Header.StartTime &&
              SameBits(again.Recording.Header.StartX, r.Header.StartX) &&
              SameBits(again.Recording.Header.StartZ, r.Header.StartZ),
          "the header the same when written again");
}

// The payload of the start record of a file that was not refused.
std::vector<std::uint8_t> StartPayload(const std::vector<std::uint8_t>& bytes)
{
    std::size_t at = ReplayPreambleBytes;
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at + 1, 4);
    at += RecordFrameBytes + length;
    std::memcpy(&length, bytes.data() + at + 1, 4);
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at + 5),
                                     bytes.begin() + static_cast<long>(at + 5 + length));
}

void OneInput(const std::vector<std::uint8_t>& bytes, bool throughFile)
{
    const ReplayReadResult result = ParseReplay(bytes.data(), bytes.size(), ScratchFile());
    CheckBounds(result);
    if (result.Outcome != ReplayOutcome::Refused)
        CheckRewritten(result, StartPayload(bytes));
    if (!throughFile)
        return;

    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    Check(file != nullptr, "scratch file");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const ReplayReadResult fromFile = ReadReplay(ScratchFile());
    std::remove(ScratchFile().c_str());  // no file left behind when the run ends
    Check(fromFile.Outcome == result.Outcome && fromFile.Line == result.Line &&
              fromFile.Recording.Frames.size() == result.Recording.Frames.size(),
          "file and memory agree");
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
