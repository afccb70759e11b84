// A whole recording in memory, for tests: read through ReplayReader (the
// header, the start, every frame, the end, the outcome and its line), and
// written again through ReplayWriter, changed or not. The game itself never
// holds a recording whole; the test programs of the replay library, the
// match and the command line share these few lines.
#pragma once

#include "replay/FrameCoding.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "replay/ReplayWriter.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct WholeRecording {
    ReplayOutcome Outcome = ReplayOutcome::Refused;
    std::string Line;
    ReplayHeader Header;
    ReplayStart Start;
    std::vector<ReplayFrame> Frames;
    std::optional<ReplayEnd> End;
};

// Everything the reader gives, read to its end. A refused file keeps the
// frames read before the refusal (which a caller must not trust).
inline WholeRecording ReadWhole(ReplayReader& reader)
{
    WholeRecording whole;
    whole.Header = reader.Opening().Header;
    whole.Start = reader.Opening().Start;
    whole.Outcome = ReadThrough(reader, [&whole](const ReplayFrame& frame) { whole.Frames.push_back(frame); });
    whole.Line = reader.Line();
    whole.End = reader.End();
    return whole;
}

inline WholeRecording ReadWholeFile(const std::string& path)
{
    ReplayReader reader(path);
    return ReadWhole(reader);
}

inline WholeRecording ReadWholeBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = "memory")
{
    ReplayReader reader(bytes.data(), bytes.size(), name);
    return ReadWhole(reader);
}

// Writes the recording to `path` through a writer: its frames (paused where
// `paused` says so; none when it is shorter) and, when it has one, its end
// (the writer counts the frames itself). False when the writer could not
// open the file; what the writer says goes to `report`.
inline bool WriteWhole(const std::string& path, const WholeRecording& recording, std::ostream& report,
                       const std::vector<bool>& paused = {}, std::size_t maxBytes = MaxReplayFileBytes)
{
    ReplayWriter writer(report, maxBytes);
    if (!writer.Open(path, recording.Header, recording.Start))
        return false;
    for (std::size_t i = 0; i < recording.Frames.size(); ++i)
        writer.AddFrame(recording.Frames[i], i < paused.size() && paused[i]);
    if (recording.End)
        writer.Finish(*recording.End);
    return true;
}

// The recording's bytes with a run of `count` frames, lasting `microseconds`
// in all, right after frame `after` (whose input its frames repeat): what the
// writer lays out, but with any run a crafted file may hold (billions of
// frames in a few bytes). Blocks of at most 1,000 entries; the end record,
// when there is one, counts the run's frames.
inline std::vector<std::uint8_t> BytesWithRun(const WholeRecording& recording, std::size_t after, std::uint64_t count,
                                              std::int64_t microseconds)
{
    std::vector<std::uint8_t> bytes;
    AppendPreamble(bytes);
    AppendRecord(bytes, HeaderRecord, EncodeHeader(recording.Header));
    AppendRecord(bytes, StartRecord, EncodeStart(recording.Start));
    std::uint64_t first = 0;
    for (std::size_t from = 0; from < recording.Frames.size(); from += 1000) {
        FrameContext context;
        FrameStreams entries;
        std::uint64_t frames = 0;
        for (std::size_t i = from; i < recording.Frames.size() && i < from + 1000; ++i, ++frames) {
            EncodeFrameEntry(recording.Frames[i], context, entries);
            if (i == after) {
                EncodeRunEntry(count, microseconds, entries);
                frames += count;
            }
        }
        AppendRecord(bytes, FramesRecord,
                     EncodeFrames(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(frames), entries.Joined()));
        first += frames;
    }
    if (recording.End) {
        ReplayEnd end = *recording.End;
        end.Frames = static_cast<std::uint32_t>(first);
        AppendRecord(bytes, EndRecord, EncodeEnd(end));
    }
    return bytes;
}

