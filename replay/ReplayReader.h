// Reading a recording back. Owned by the replay library; playback and the
// check of a recording read through ReadReplay, the fuzz target through
// ParseReplay.
//
// Every file is untrusted. ReadReplay reads it through ReadDataFile (a regular
// file only, at most MaxReplayFileBytes, no wait on a FIFO); ParseReplay then
// checks every record and every field: counts are bounded before anything is
// allocated and against the bytes that remain, the start state inflates to no
// more than its compressed size can hold, and every value must lie within the
// bounds of ReplayRecording.h.
//
// Three outcomes:
// - Whole: every record read, the end record's frame count matches.
// - CutShort: the file ends early (inside a frame block or the end record, or
//   without an end record; or its last frame block fails its checksum, as the
//   tail of a file does after a crash). Every frame of the whole blocks before that
//   point is given, End is absent, and Line says where and why it ends.
// - Refused: anything else (no preamble, another format version, a header or
//   start state missing, cut or damaged, a frame block damaged with whole
//   records after it, any field out of bounds, anything after the end
//   record). Line says why; the recording is empty.
#pragma once

#include "replay/ReplayRecording.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class ReplayOutcome { Whole, CutShort, Refused };

struct ReplayReadResult {
    ReplayOutcome Outcome = ReplayOutcome::Refused;
    // One line naming the file: why it was refused, or where and why it ends
    // early; empty for a whole file.
    std::string Line;
    ReplayRecording Recording;
};

ReplayReadResult ReadReplay(const std::string& path);

// The same over bytes in memory; `name` is the file the line names.
ReplayReadResult ParseReplay(const std::uint8_t* data, std::size_t size, const std::string& name);
