// Records one match into a replay file as the match goes. Owned by whoever
// plays the match, for that match.
//
// The file is created exclusively (no existing entry, a planted link
// included, is ever opened), mode 0600, locked (flock) while it is written so
// that no pruning removes it, and gets the preamble, the header and the start
// state at once. Frames are gathered into blocks; a block is written once it
// holds a second of play or ReplayBlockEntries entries, and Finish writes the
// last block and the end record. So a crash or a kill keeps every frame up to
// the last block written (at most a second of play is lost), and a long pause
// is one run of a few bytes, written when the pause ends.
//
// Recording never stops the game: a failure (no folder, a read-only or full
// disk, a value outside the format's bounds) says one line naming the file,
// the reason and the frames the file keeps on the report stream, once, and
// the writer is quiet from then on. A failed write is cut off the file again,
// so that a reader finds whole records followed by nothing, a cut recording;
// a file whose opening records could not be written is removed.
#pragma once

#include "replay/FrameCoding.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayRecording.h"

#include <cstdint>
#include <iostream>
#include <string>

class ReplayWriter {
public:
    explicit ReplayWriter(std::ostream& report = std::cerr, std::size_t maxBytes = MaxReplayFileBytes);
    // Writes the frames gathered since the last block, then closes (no end
    // record: the recording reads as cut).
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Creates `path` and writes preamble, header and start state. False, with
    // the line said, when it cannot.
    bool Open(const std::string& path, const ReplayHeader& header, const ReplayStart& start);

    // The same in the replay folder (ReplayFolder.h), under the first free
    // name for the header's start time and map; then prunes the folder.
    bool OpenInReplayFolder(const ReplayHeader& header, const ReplayStart& start);

    // Adds one frame. `paused`: the match did not advance in it, so that a
    // frame that reads nothing new may join a run (FrameCoding.h). A frame
    // beyond the format's bounds ends the recording before it: the frames
    // gathered so far are written, and the line says how many the file keeps.
    void AddFrame(const ReplayFrame& frame, bool paused);

    // True when the next frame might not fit within the file's bound: the
    // caller then finishes the recording with ReplayFull.
    bool NearlyFull() const;

    // Writes the gathered frames, the end record (its frame count is the
    // writer's) and closes the file.
    void Finish(const ReplayEnd& end);

    // Open, and nothing failed so far.
    bool Recording() const { return File >= 0; }
    const std::string& Path() const { return FilePath; }
    std::uint32_t FramesAdded() const { return Frames; }

private:
    bool Create(const std::string& path);
    // Writes the opening records into the file just created; a failure
    // removes the file again.
    bool WriteStart(const std::vector<std::uint8_t>& bytes);
    void EndRun();
    void WriteBlock();
    // Appends bytes to the file whole, or cuts off what part of them was
    // written and fails.
    bool Append(const std::vector<std::uint8_t>& bytes);
    void Fail(const std::string& reason);
    void Close();

    std::ostream& Report;
    std::size_t MaxBytes;
    int File = -1;
    std::string FilePath;
    bool Said = false;
    std::uint64_t Written = 0;   // bytes of whole records in the file
    std::uint32_t Frames = 0;    // frames added
    std::uint32_t BlockStart = 0;
    std::uint32_t BlockFrames = 0;
    std::size_t BlockEntries = 0;
    std::int64_t BlockPlayMicroseconds = 0;
    FrameContext Context;
    FrameStreams Entries;
    std::uint64_t RunFrames = 0;  // the run being gathered
    std::int64_t RunMicroseconds = 0;
};

// A block is written once it holds this much play, or this many entries, or
// this many bytes unpacked.
constexpr double ReplayBlockSeconds = 1.0;
constexpr std::size_t ReplayBlockEntries = 4096;
constexpr std::size_t ReplayBlockBytes = 512u << 10;
