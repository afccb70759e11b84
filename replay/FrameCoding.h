// The frames of a recording as bytes: how a run of frames is written inside a
// frame block, and read back one frame at a time. Owned by the replay
// library; docs/replay-format.md gives the layout field by field.
//
// Each frame is written as differences within its block, so that a block
// reads on its own: every person's pointer from the frame before, its
// duration from the last duration written in whole microseconds (frames
// whose time is written as raw seconds, and runs, leave that base alone).
// A block's entries are kept in five streams, each field with its like (the
// heads, the durations' low bytes and the rest of their bytes, the pointers,
// everything else), because zlib packs a stream of like bytes far better
// than the same bytes interleaved: at 1,000 frames a second that halves a
// recording.
// A frame that reads nothing new (a paused frame with the same input as the
// one before, no events, no rand() values and no digest) joins a run: one
// entry for any number of such frames, with their summed duration, so that
// a long pause costs a few bytes. A run gives each of its frames an equal
// share of that sum back, to the microsecond; a paused frame's duration only
// moves the view, never the match.
#pragma once

#include "replay/ReplayBytes.h"
#include "replay/ReplayRecording.h"

#include <array>
#include <cstdint>
#include <string>

// What a frame is written relative to, within its block.
struct FrameContext {
    bool HasFrame = false;            // a frame was written in this block
    std::int64_t Microseconds = 0;    // the last duration written in microseconds (0 before one)
    std::uint8_t Humans = 1;
    std::array<ReplayInput, ReplaySeats> Inputs{};
};

// The whole microseconds that give exactly these seconds, or -1 when none do
// (a duration the frame clock did not measure).
std::int64_t ExactMicroseconds(float seconds);

// The streams of a block's entries being written.
struct FrameStreams {
    ByteWriter Heads;     // head, flags, places; the other places' keys and buttons
    ByteWriter TimeLow;   // the first byte of each frame time's varint
    ByteWriter TimeHigh;  // the rest of its bytes
    ByteWriter Pointers;  // the pointers' changes
    ByteWriter Rest;      // raw frame times, events, random numbers, digests, runs
    // All of them as a block holds them: the lengths of the first four
    // (varints), then the five streams in this order.
    std::vector<std::uint8_t> Joined() const;
    std::size_t Size() const;
    void Clear();
};

// Whether `frame` may join a run after the block's last frame: paused (the
// caller knows), exact to the microsecond, with the same people and input,
// and nothing else read or kept.
bool JoinsRun(const ReplayFrame& frame, const FrameContext& context);

// Appends one frame entry and moves the context on. The frame must pass
// CheckReplayFrame.
void EncodeFrameEntry(const ReplayFrame& frame, FrameContext& context, FrameStreams& out);
// Appends a run of `count` frames (at least 1) lasting `microseconds` in all,
// each like the context's last frame; the context must hold a frame.
void EncodeRunEntry(std::uint64_t count, std::int64_t microseconds, FrameStreams& out);

// The frames of a run not yet given, and how long they last in all.
struct RunRest {
    std::uint64_t Frames = 0;
    std::uint64_t Microseconds = 0;
};

// Reads a block's entries (FrameStreams::Joined) one frame at a time.
class FrameDecoder {
public:
    FrameDecoder(const std::uint8_t* data, std::size_t size);

    // The next frame, checked against every bound; false with the reason in
    // Why() when the bytes break one, or hold no further frame.
    bool Next(ReplayFrame& frame);
    // True when every byte of every stream was read and no run is left over.
    bool Done() const;
    // Passes over at most `most` of the frames left of the current run, at
    // once, however many they are: how many it passed over and their
    // duration in all. Frames left over stay to be given (and a block that
    // ends with some is not Done).
    RunRest SkipRun(std::uint64_t most);
    // The frames of the current run not yet given.
    std::uint64_t RunLeft() const { return RunFramesLeft; }
    const std::string& Why() const { return Problem; }

private:
    bool Fail(const std::string& reason);
    bool Entry(ReplayFrame& frame);
    void Run();
    bool RunFrame(ReplayFrame& frame);
    std::int64_t FrameTime();
    bool Streams() const;

    ByteReader Heads;
    ByteReader TimeLow;
    ByteReader TimeHigh;
    ByteReader Pointers;
    ByteReader Rest;
    FrameContext Context;
    std::uint64_t RunFramesLeft = 0;  // frames of the current run still to give
    std::uint64_t RunCount = 0;
    std::int64_t RunMicroseconds = 0;
    std::uint64_t RunGiven = 0;
    std::string Problem;
};

// One frame on its own, as a block would hold it were it the block's only
// frame (the network's stream sends frames so, one a message).
std::vector<std::uint8_t> EncodeLoneFrame(const ReplayFrame& frame);
// Empty with the frame read, or the reason the bytes are refused.
std::string DecodeLoneFrame(const std::uint8_t* data, std::size_t size, ReplayFrame& frame);
