#include "replay/ReplayWriter.h"

#include "replay/ReplayFolder.h"
#include "replay/ReplayRecords.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// The most bytes a frame block of this many unpacked entry bytes takes in
// the file: zlib's bound, the payload's three u32 and the record's frame.
std::uint64_t BlockBound(std::size_t entryBytes)
{
    return compressBound(static_cast<uLong>(entryBytes)) + 12 + RecordFrameBytes;
}

// The preamble, header and start state; empty when they break a bound or
// cannot be packed, with the reason in `why`.
std::vector<std::uint8_t> StartBytes(const ReplayHeader& header, const ReplayStart& start, std::string& why)
{
    why = CheckReplayHeader(header);
    if (why.empty())
        why = CheckReplayStart(start);
    if (!why.empty())
        return {};
    const std::vector<std::uint8_t> packed = EncodeStart(start);
    if (packed.empty()) {
        why = "the start state could not be compressed";
        return {};
    }
    std::vector<std::uint8_t> bytes;
    AppendPreamble(bytes);
    AppendRecord(bytes, HeaderRecord, EncodeHeader(header));
    AppendRecord(bytes, StartRecord, packed);
    return bytes;
}

}  // namespace

ReplayWriter::ReplayWriter(std::ostream& report, std::size_t maxBytes) : Report(report), MaxBytes(maxBytes) {}

ReplayWriter::~ReplayWriter()
{
    EndRun();
    WriteBlock();
    Close();
}

void ReplayWriter::Fail(const std::string& reason)
{
    if (!Said) {
        const std::string file = FilePath.empty() ? std::string() : "\"" + FilePath + "\" ";
        if (Written == 0)
            Report << "Replay " << file << "not recorded: " << reason << std::endl;
        else
            Report << "Replay " << file << "stopped: " << reason << "; it keeps the match's first " << BlockStart
                   << " frames" << std::endl;
        Said = true;
    }
    Close();
    Entries.Clear();
    RunFrames = 0;
}

void ReplayWriter::Close()
{
    if (File >= 0)
        ::close(File);  // and the lock with it
    File = -1;
}

bool ReplayWriter::Create(const std::string& path)
{
    FilePath = path;
    File = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (File >= 0)
        ::flock(File, LOCK_EX | LOCK_NB);  // a file just made: no one else holds it
    return File >= 0;
}

bool ReplayWriter::Open(const std::string& path, const ReplayHeader& header, const ReplayStart& start)
{
    if (File >= 0 || Said)
        return false;
    FilePath = path;
    std::string why;
    const std::vector<std::uint8_t> bytes = StartBytes(header, start, why);
    if (bytes.empty()) {
        Fail(why);
        return false;
    }
    if (!Create(path)) {
        Fail(std::strerror(errno));
        return false;
    }
    return WriteStart(bytes);
}

bool ReplayWriter::OpenInReplayFolder(const ReplayHeader& header, const ReplayStart& start)
{
    if (File >= 0 || Said)
        return false;
    std::string why;
    const std::string folder = ReplayFolderPath(why);
    FilePath = folder;
    if (folder.empty() || !MakeReplayFolder(folder, why)) {
        Fail(why);
        return false;
    }
    const std::vector<std::uint8_t> bytes = StartBytes(header, start, why);
    if (bytes.empty()) {
        Fail(why);
        return false;
    }
    std::string name;
    for (int number = 1; number <= MaxReplayNameNumber; ++number) {
        name = ReplayFileName(static_cast<std::time_t>(header.StartTime), header.Map, number);
        if (Create(folder + "/" + name))
            break;
        if (errno != EEXIST || number == MaxReplayNameNumber) {
            Fail(std::strerror(errno));
            return false;
        }
    }
    if (!WriteStart(bytes))
        return false;
    PruneReplays(folder, KeptReplays, name, Report);
    return true;
}

bool ReplayWriter::WriteStart(const std::vector<std::uint8_t>& bytes)
{
    if (Append(bytes))
        return true;
    // Nothing of the recording is in the file: it goes again.
    ::unlink(FilePath.c_str());
    return false;
}

void ReplayWriter::AddFrame(const ReplayFrame& frame, bool paused)
{
    if (File < 0)
        return;
    const std::string problem = CheckReplayFrame(frame);
    if (!problem.empty()) {
        // The frames gathered before it are whole: they go out first, so
        // that the recording keeps every frame up to this one.
        WriteBlock();
        Fail("frame " + std::to_string(Frames) + ": " + problem);
        return;
    }
    ++Frames;
    ++BlockFrames;
    if (paused && JoinsRun(frame, Context)) {
        ++RunFrames;
        RunMicroseconds += ExactMicroseconds(frame.FrameSeconds);
        return;
    }
    EndRun();
    EncodeFrameEntry(frame, Context, Entries);
    ++BlockEntries;
    if (!paused)
        BlockPlayMicroseconds += static_cast<std::int64_t>(static_cast<double>(frame.FrameSeconds) * 1.0e6);
    if (BlockPlayMicroseconds >= static_cast<std::int64_t>(ReplayBlockSeconds * 1.0e6) ||
        BlockEntries >= ReplayBlockEntries || Entries.Size() >= ReplayBlockBytes)
        WriteBlock();
}

void ReplayWriter::EndRun()
{
    if (RunFrames == 0)
        return;
    EncodeRunEntry(RunFrames, RunMicroseconds, Entries);
    ++BlockEntries;
    RunFrames = 0;
    RunMicroseconds = 0;
}

bool ReplayWriter::NearlyFull() const
{
    if (File < 0)
        return false;
    // Room for the gathered entries, a run's entry, the largest frame that
    // could come next (a block's worth of bytes) and the end record.
    const std::uint64_t need = Written + BlockBound(Entries.Size() + 32 + ReplayBlockBytes) +
                               RecordFrameBytes + EndPayloadBytes;
    return need > MaxBytes || Frames >= std::numeric_limits<std::uint32_t>::max() - 1;
}

void ReplayWriter::WriteBlock()
{
    EndRun();
    if (File < 0 || BlockFrames == 0)
        return;
    const std::vector<std::uint8_t> payload = EncodeFrames(BlockStart, BlockFrames, Entries.Joined());
    if (payload.empty()) {
        Fail("a frame block could not be compressed");
        return;
    }
    std::vector<std::uint8_t> bytes;
    AppendRecord(bytes, FramesRecord, payload);
    if (!Append(bytes))
        return;
    BlockStart += BlockFrames;
    BlockFrames = 0;
    BlockEntries = 0;
    BlockPlayMicroseconds = 0;
    Context = FrameContext();
    Entries.Clear();
}

void ReplayWriter::Finish(const ReplayEnd& ending)
{
    WriteBlock();
    if (File < 0)
        return;
    ReplayEnd end = ending;
    end.Frames = Frames;
    const std::string problem = CheckReplayEnd(end);
    if (!problem.empty()) {
        Fail(problem);
        return;
    }
    std::vector<std::uint8_t> bytes;
    AppendRecord(bytes, EndRecord, EncodeEnd(end));
    if (!Append(bytes))
        return;
    const int closed = ::close(File);
    const int error = errno;
    File = -1;
    if (closed != 0)
        Fail(std::strerror(error));
}

bool ReplayWriter::Append(const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t piece = ::write(File, bytes.data() + done, bytes.size() - done);
        if (piece > 0) {
            done += static_cast<std::size_t>(piece);
            continue;
        }
        if (piece < 0 && errno == EINTR)
            continue;
        const int error = piece < 0 ? errno : ENOSPC;
        // What part of the record went out is cut off again; should that
        // fail too, the reader still finds a record shorter than it says.
        if (done > 0) {
            const int cut = ::ftruncate(File, static_cast<off_t>(Written));
            (void)cut;
        }
        Fail(std::strerror(error));
        return false;
    }
    Written += bytes.size();
    return true;
}
