#include "replay/ReplayWriter.h"

#include "replay/ReplayFolder.h"
#include "replay/ReplayRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ReplayWriter::ReplayWriter(std::ostream& report) : Report(report) {}

ReplayWriter::~ReplayWriter()
{
    WriteBlock();
    Close();
}

void ReplayWriter::Fail(const std::string& reason)
{
    if (!Said) {
        Report << "Replay " << (FilePath.empty() ? std::string() : "\"" + FilePath + "\" ") << "not recorded: " << reason
               << std::endl;
        Said = true;
    }
    Close();
    Pending.clear();
}

void ReplayWriter::Close()
{
    if (File >= 0)
        ::close(File);
    File = -1;
}

bool ReplayWriter::Create(const std::string& path)
{
    FilePath = path;
    File = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return File >= 0;
}

namespace {

// The preamble, header and start state; empty when they break a bound, with
// the reason in `why`.
std::vector<std::uint8_t> StartBytes(const ReplayHeader& header, const ReplayStart& start, std::string& why)
{
    why = CheckReplayHeader(header);
    if (why.empty())
        why = CheckReplayStart(start);
    if (!why.empty())
        return {};
    std::vector<std::uint8_t> bytes;
    AppendPreamble(bytes);
    AppendRecord(bytes, HeaderRecord, EncodeHeader(header));
    AppendRecord(bytes, StartRecord, EncodeStart(start));
    return bytes;
}

}  // namespace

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
    for (int number = 1; number <= MaxReplayNameNumber; ++number) {
        if (Create(folder + "/" + ReplayFileName(static_cast<std::time_t>(header.StartTime), header.Map, number)))
            break;
        if (errno != EEXIST || number == MaxReplayNameNumber) {
            Fail(std::strerror(errno));
            return false;
        }
    }
    if (!WriteStart(bytes))
        return false;
    PruneReplays(folder, KeptReplays, Report);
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

void ReplayWriter::AddFrame(const ReplayFrame& frame)
{
    if (File < 0)
        return;
    const std::string problem = CheckReplayFrame(frame);
    if (!problem.empty()) {
        Fail("frame " + std::to_string(Frames) + ": " + problem);
        return;
    }
    Pending.push_back(frame);
    ++Frames;
    if (Pending.size() >= ReplayBlockFrames)
        WriteBlock();
}

void ReplayWriter::WriteBlock()
{
    if (File < 0 || Pending.empty())
        return;
    std::vector<std::uint8_t> bytes;
    AppendRecord(bytes, FramesRecord, EncodeFrames(BlockStart, Pending.data(), Pending.size()));
    if (!Append(bytes))
        return;
    BlockStart += static_cast<std::uint32_t>(Pending.size());
    Pending.clear();
}

void ReplayWriter::Finish(std::int8_t winner, std::uint64_t worldDigest)
{
    WriteBlock();
    if (File < 0)
        return;
    const ReplayEnd end{Frames, winner, worldDigest};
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
