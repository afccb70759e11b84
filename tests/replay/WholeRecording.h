// A whole recording in memory, for tests: read through ReplayReader (the
// header, the start, every frame, the end, the outcome and its line), and
// written again through ReplayWriter, changed or not. The game itself never
// holds a recording whole; the test programs of the replay library, the
// match and the command line share these few lines.
#pragma once

#include "replay/ReplayReader.h"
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
