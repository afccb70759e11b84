// Reading a recording back, one frame at a time. Owned by the replay library;
// the check of a recording, its playback and the fuzz target read through
// ReplayReader.
//
// Every file is untrusted. The reader opens only a regular file (a link to
// one is followed), never waits on a FIFO, and refuses one larger than
// MaxReplayFileBytes; it then reads one record at a time, so that reading any
// recording takes the start state and one frame block of memory (a few MB)
// whatever its length. Every record's head and payload must pass their
// checksums, counts are bounded before anything is allocated and against the
// bytes that remain, packed bytes inflate to no more than their bound and
// their compressed size can hold, and every value must lie within the bounds
// of ReplayRecording.h.
//
// Three outcomes, known once the last frame has been read:
// - Whole: every record read; the end record's frame count matches.
// - Cut: what a crash or a kill leaves. The file ends inside a record, or
//   before its end record, and every byte before that is whole; or, as a
//   power loss leaves it, zeros fill it from the end of a whole record to its
//   last byte. Every frame of the whole blocks is given; the line says where
//   it is cut.
// - Refused: anything else, a changed byte or run of bytes anywhere included
//   (a failed checksum is damage, never a cut). The line says why. Frames
//   given before the refusal must not be trusted: a caller that acts on
//   frames reads the file through once first (ReadThrough).
#pragma once

#include "replay/FrameCoding.h"
#include "replay/ReplayRecording.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class ReplayOutcome { Reading, Whole, Cut, Refused };

class ReplayReader {
public:
    // Opens the file and reads the preamble, the header and the start state;
    // Outcome() is Refused when it cannot, else Reading.
    explicit ReplayReader(const std::string& path);
    // The same over bytes in memory (tests, the fuzz target); `name` is the
    // file the line names.
    ReplayReader(const std::uint8_t* data, std::size_t size, const std::string& name);
    // The same over a file the caller opened (the replay folder's pruning
    // opens without following links), read from its start through a
    // descriptor of the reader's own; `name` is the file the line names.
    // Without `withStart`, the start state's record is read and its checksum
    // checked, but its payload is not unpacked (Opening().Start stays
    // empty): what counting a recording's play needs, at a fraction of the
    // cost.
    ReplayReader(int file, const std::string& name, bool withStart = true);
    ~ReplayReader();
    ReplayReader(const ReplayReader&) = delete;
    ReplayReader& operator=(const ReplayReader&) = delete;

    // The next frame; false when there is none, and then Outcome() is no
    // longer Reading.
    bool Next(ReplayFrame& frame);

    // Passes over the frames left of the run the last frame came from, each
    // like that frame (FrameCoding.h), at once, in time that does not grow
    // with their number: how many and their duration in all. A check of a
    // paused match has nothing to play in them, however many billion a
    // crafted file holds. Only the frames its block counts are passed over:
    // a run that overruns its block is refused at the block's end.
    RunRest SkipRun();
    // The frames left of the run the last frame came from (0 after a frame
    // that is no run's).
    std::uint64_t RunLeft() const { return Block ? Block->RunLeft() : 0; }

    ReplayOutcome Outcome() const { return State; }
    // One line naming the file: why it was refused, or where it is cut;
    // empty while reading and for a whole file.
    const std::string& Line() const { return Said; }
    const ReplayOpening& Opening() const { return Begin; }
    // The end record of a whole file.
    const std::optional<ReplayEnd>& End() const { return Ending; }
    std::uint32_t FramesRead() const { return Frames; }
    // What reading has cost so far: the frames Next gave one by one (those a
    // run passes over whole not counted), the frame blocks read and the
    // bytes their entries unpacked to.
    std::uint64_t FramesGiven() const { return Given; }
    std::size_t BlocksRead() const { return Blocks; }
    std::uint64_t BytesUnpacked() const { return Unpacked; }
    // Refuses, before unpacking it, a frame block that would take the bytes
    // unpacked past `most` (a reader that must stay cheap whatever the file:
    // the replay folder's pruning). A block may unpack to 4 MiB, which takes
    // milliseconds.
    void LimitUnpacking(std::uint64_t most) { MostUnpacked = most; }

private:
    void Open();
    bool Refuse(const std::string& reason);
    bool Cut(const std::string& reason, const char* cause = "a match whose game was killed or crashed");
    // True when every byte from `start` to the end of the file is 0, the
    // `head` read there included: a power loss's tail.
    bool ZerosToTheEnd(std::size_t start, const std::uint8_t* head, std::size_t headBytes);
    // Fewer bytes than a record needs: a cut at the file's end, a refusal
    // when a read failed.
    bool Short(const std::string& where);
    // Reads `size` bytes at the position; the bytes got (fewer at the end,
    // or when a read fails: ReadError then holds its errno).
    std::size_t Fetch(std::uint8_t* to, std::size_t size);
    // The next record's kind and payload; false when the reading ends there.
    bool NextRecord(std::uint8_t& kind, std::vector<std::uint8_t>& payload);
    bool StartBlock(const std::vector<std::uint8_t>& payload);
    bool Finish(const std::vector<std::uint8_t>& payload);

    std::string Name;
    bool WithStart = true;
    int File = -1;
    const std::uint8_t* Memory = nullptr;
    std::size_t Size = 0;
    std::size_t At = 0;
    int ReadError = 0;
    ReplayOutcome State = ReplayOutcome::Reading;
    std::string Said;
    ReplayOpening Begin;
    std::optional<ReplayEnd> Ending;
    std::uint32_t Frames = 0;      // frames given or passed over
    std::uint64_t Given = 0;       // frames given by Next
    std::uint64_t Unpacked = 0;
    std::uint64_t MostUnpacked = ~std::uint64_t{0};
    std::uint32_t BlockEnd = 0;    // the frame number after the current block
    std::size_t Blocks = 0;
    std::vector<std::uint8_t> Payload;
    std::vector<std::uint8_t> Entries;
    std::optional<FrameDecoder> Block;
};

// Reads the recording through once, checking every record; the outcome is
// the reader's. Without `each`, a run's frames are passed over whole
// (ReplayReader::SkipRun), so that the time taken does not grow with a run's
// length: what the game does before it acts on a file. With `each`, every
// frame is handed to it one by one (tests and tools, on recordings they
// know).
ReplayOutcome ReadThrough(ReplayReader& reader, const std::function<void(const ReplayFrame&)>& each = nullptr);
