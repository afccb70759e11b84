// Records one match into a replay file as the match goes. Owned by whoever
// plays the match, for that match.
//
// The file is created exclusively (no existing entry, a planted link
// included, is ever opened), mode 0600, and gets the preamble, the header and
// the start state at once. Frames are gathered and written a block of
// ReplayBlockFrames at a time; Finish writes the last block and the end
// record and closes the file. So a crash or a kill keeps every frame up to
// the last block written.
//
// Recording never stops the game: a failure (no folder, a read-only or full
// disk, a value outside the format's bounds) says one line naming the file and
// the reason on the report stream, once, and the writer is quiet from then
// on. A failed write is cut off the file again, so that a reader never finds
// part of a block where a whole one should be; a file whose opening records
// could not be written is removed. Values outside the bounds are found before
// the file is made.
#pragma once

#include "replay/ReplayRecording.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

class ReplayWriter {
public:
    explicit ReplayWriter(std::ostream& report = std::cerr);
    // Writes the frames gathered since the last block, then closes (no end
    // record: the recording reads as cut short).
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Creates `path` and writes preamble, header and start state. False, with
    // the line said, when it cannot.
    bool Open(const std::string& path, const ReplayHeader& header, const ReplayStart& start);

    // The same in the replay folder (ReplayFolder.h), under the first free
    // name for the header's start time and map; then removes the oldest
    // recordings beyond KeptReplays.
    bool OpenInReplayFolder(const ReplayHeader& header, const ReplayStart& start);

    // Adds one frame; writes a block when ReplayBlockFrames are gathered.
    void AddFrame(const ReplayFrame& frame);

    // Writes the gathered frames, the end record (the frame count is the
    // writer's) and closes the file.
    void Finish(std::int8_t winner, std::uint64_t worldDigest);

    // Open, and nothing failed so far.
    bool Recording() const { return File >= 0; }
    const std::string& Path() const { return FilePath; }
    std::uint32_t FramesAdded() const { return Frames; }

private:
    bool Create(const std::string& path);
    // Writes the opening records into the file just created; a failure
    // removes the file again.
    bool WriteStart(const std::vector<std::uint8_t>& bytes);
    void WriteBlock();
    // Appends bytes to the file whole, or cuts off what part of them was
    // written and fails.
    bool Append(const std::vector<std::uint8_t>& bytes);
    void Fail(const std::string& reason);
    void Close();

    std::ostream& Report;
    int File = -1;
    std::string FilePath;
    bool Said = false;
    std::uint64_t Written = 0;  // bytes of whole records in the file
    std::uint32_t Frames = 0;   // frames added
    std::uint32_t BlockStart = 0;
    std::vector<ReplayFrame> Pending;
};
