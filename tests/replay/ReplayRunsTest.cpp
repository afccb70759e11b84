// Runs of paused frames that read nothing new: a pause of any length costs a
// few bytes, reads back frame for frame with its whole duration, and shares
// that duration out exactly as the format says.
#include "ReplaySamples.h"
#include "replay/FrameCoding.h"
#include "replay/ReplayBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

float Seconds(std::int64_t microseconds) { return static_cast<float>(static_cast<double>(microseconds) / 1.0e6); }

// A frame of play: the pointer at (x, 300), a state digest.
ReplayFrame PlayFrame(std::int32_t x)
{
    ReplayFrame frame;
    frame.FrameSeconds = Seconds(16667);
    frame.Inputs[0].MouseX = x;
    frame.Inputs[0].MouseY = 300;
    frame.Inputs[0].Keys = ReplayKeyW;
    frame.StateDigest = 1000u + static_cast<std::uint64_t>(x);
    return frame;
}

// Ten frames of play, P, a pause of `pausedFrames` frames lasting
// microseconds(i) each, P again and ten frames of play; which of them are
// paused.
struct Paused {
    std::vector<ReplayFrame> Frames;
    std::vector<bool> IsPaused;
};
template <class Duration>
Paused MatchWithPause(std::size_t pausedFrames, Duration microseconds)
{
    Paused match;
    const auto add = [&match](const ReplayFrame& frame, bool paused) {
        match.Frames.push_back(frame);
        match.IsPaused.push_back(paused);
    };
    for (int i = 0; i < 10; ++i)
        add(PlayFrame(400 + i), false);
    ReplayFrame press = PlayFrame(500);
    press.Events = {{ReplayKeyPressed, 15}};
    add(press, true);
    ReplayFrame still = press;
    still.Events.clear();
    still.StateDigest.reset();
    for (std::size_t i = 0; i < pausedFrames; ++i) {
        still.FrameSeconds = Seconds(microseconds(i));
        add(still, true);
    }
    ReplayFrame resume = PlayFrame(500);
    resume.Events = {{ReplayKeyPressed, 15}};
    add(resume, false);
    for (int i = 0; i < 10; ++i)
        add(PlayFrame(600 + i), false);
    return match;
}

std::vector<std::uint8_t> Recorded(const Paused& match)
{
    return WrittenBytes(SampleRecording("ice", EmptyStart({{7, 2}}), match.Frames, ReplayEnd{0, ReplayClosed, 340, 1, 2}),
                        match.IsPaused);
}

}  // namespace

// 100 s paused at 1,000 frames a second: 100,000 frames that cost a few bytes
// more than no pause at all, and read back one by one, each of its
// millisecond, with the input of the frame before.
TEST(ReplayRuns, ALongPauseCostsAFewBytesAndReadsBackWhole)
{
    const std::size_t pausedFrames = 100000;
    const Paused match = MatchWithPause(pausedFrames, [](std::size_t) { return std::int64_t{1000}; });
    const std::vector<std::uint8_t> bytes = Recorded(match);
    const std::vector<std::uint8_t> without = Recorded(MatchWithPause(0, [](std::size_t) { return std::int64_t{0}; }));
    EXPECT_LE(bytes.size(), without.size() + 16) << "a pause of 100,000 frames";
    KeepAsFuzzSeed("long-pause.replay", bytes);

    const WholeRecording read = ReadWholeBytes(bytes);
    ASSERT_EQ(read.Outcome, ReplayOutcome::Whole) << read.Line;
    ASSERT_EQ(read.Frames.size(), match.Frames.size());
    std::int64_t pause = 0;
    for (std::size_t i = 11; i < 11 + pausedFrames; ++i)
        pause += FrameMicroseconds(read.Frames[i]);
    EXPECT_EQ(pause, 100000000);
    ExpectSameRecording(SampleRecording("ice", EmptyStart({{7, 2}}), match.Frames, ReplayEnd{0, ReplayClosed, 340, 1, 2}),
                        read);
}

// A pause whose frames last different times (a clock that jitters): the run
// keeps their sum to the microsecond and gives it back in equal shares, the
// first frames a microsecond more; the frames of play around it are exact.
TEST(ReplayRuns, APauseOfUnevenFramesKeepsItsWholeDuration)
{
    const std::size_t pausedFrames = 1001;
    const auto jitter = [](std::size_t i) { return std::int64_t{990} + static_cast<std::int64_t>((i * 7919) % 23); };
    const Paused match = MatchWithPause(pausedFrames, jitter);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < pausedFrames; ++i)
        sum += jitter(i);
    const std::int64_t share = sum / static_cast<std::int64_t>(pausedFrames);
    const std::size_t longer = static_cast<std::size_t>(sum % static_cast<std::int64_t>(pausedFrames));
    ASSERT_GT(longer, 0u);

    const WholeRecording read = ReadWholeBytes(Recorded(match));
    ASSERT_EQ(read.Outcome, ReplayOutcome::Whole) << read.Line;
    ASSERT_EQ(read.Frames.size(), match.Frames.size());
    for (std::size_t i = 0; i < pausedFrames; ++i) {
        const ReplayFrame& frame = read.Frames[11 + i];
        EXPECT_EQ(FrameMicroseconds(frame), share + (i < longer ? 1 : 0)) << "paused frame " << i;
        EXPECT_TRUE(frame.Inputs == match.Frames[10].Inputs && frame.Events.empty() && !frame.StateDigest) << i;
    }
    for (std::size_t i : {std::size_t{0}, std::size_t{10}, 11 + pausedFrames, read.Frames.size() - 1})
        EXPECT_TRUE(SameFrame(read.Frames[i], match.Frames[i])) << "frame " << i;
}

// A run hand-made after one frame: its frames repeat that frame's people and
// input, and share its duration as the format says: the quotient each, the
// first `remainder` frames one microsecond more; at the largest duration the
// format allows, every frame lasts 2^31 - 2 us.
TEST(ReplayRuns, ARunSharesItsDurationExactly)
{
    struct Case {
        std::uint64_t Count;
        std::uint64_t Microseconds;
        std::vector<std::int64_t> Expected;
    } cases[] = {
        {7, 100, {15, 15, 14, 14, 14, 14, 14}},
        {4, 3, {1, 1, 1, 0}},
        {3, 0, {0, 0, 0}},
        {1, 2147483646, {2147483646}},
        {3, 3 * 2147483646ull, {2147483646, 2147483646, 2147483646}},
    };
    ReplayFrame first;
    first.FrameSeconds = Seconds(1000);
    first.Humans = 0x03;
    first.Inputs[0] = ReplayInput{ReplayKeyA, ReplayButtonRight, -5, 700};
    first.Inputs[1] = ReplayInput{ReplayKeyF1, 0, 12, 34};
    for (const Case& c : cases) {
        FrameContext context;
        FrameStreams entries;
        EncodeFrameEntry(first, context, entries);
        EncodeRunEntry(c.Count, static_cast<std::int64_t>(c.Microseconds), entries);
        ReplayPieces pieces = PiecesOf(WrittenBytes(SampleRecording("ice", EmptyStart(), {}, std::nullopt)));
        pieces.Blocks = {EncodeFrames(0, static_cast<std::uint32_t>(1 + c.Count), entries.Joined())};
        const std::vector<std::uint8_t> bytes = Assemble(pieces);
        KeepAsFuzzSeed("run-" + std::to_string(c.Count) + "-" + std::to_string(c.Microseconds) + ".replay", bytes);
        const WholeRecording read = ReadWholeBytes(bytes);
        EXPECT_EQ(read.Outcome, ReplayOutcome::Cut) << read.Line;
        ASSERT_EQ(read.Frames.size(), 1 + c.Count) << c.Count << " frames, " << c.Microseconds << " us: " << read.Line;
        for (std::size_t i = 0; i < c.Count; ++i) {
            const ReplayFrame& frame = read.Frames[1 + i];
            EXPECT_EQ(FloatBits(frame.FrameSeconds), FloatBits(Seconds(c.Expected[i])))
                << c.Count << " frames, " << c.Microseconds << " us: frame " << i << " lasts " << frame.FrameSeconds;
            ReplayFrame expected = first;
            expected.FrameSeconds = frame.FrameSeconds;
            EXPECT_TRUE(SameFrame(frame, expected)) << c.Count << " frames, frame " << i;
        }
    }
}

// What may not join a run is written as its own frame: a paused frame that
// keeps a digest, reads an event or rand(), whose time is no whole number of
// microseconds, or whose input moved; and a frame of play never joins one.
TEST(ReplayRuns, OnlyPausedFramesThatReadNothingNewJoinARun)
{
    ReplayFrame before = PlayFrame(10);
    FrameContext context;
    FrameStreams out;
    EncodeFrameEntry(before, context, out);
    ReplayFrame same = before;
    same.StateDigest.reset();
    EXPECT_TRUE(JoinsRun(same, context));
    struct Case {
        const char* What;
        std::function<void(ReplayFrame&)> Change;
    } cases[] = {
        {"a state digest", [](ReplayFrame& f) { f.StateDigest = 5; }},
        {"a world digest", [](ReplayFrame& f) { f.WorldDigest = 5; }},
        {"an event", [](ReplayFrame& f) { f.Events = {{ReplayLostFocus, 0}}; }},
        {"a rand() value", [](ReplayFrame& f) { f.Randoms = {3}; }},
        {"a time of no whole microseconds", [](ReplayFrame& f) { f.FrameSeconds = 1.0e-45f; }},
        {"the pointer moved", [](ReplayFrame& f) { f.Inputs[0].MouseY += 1; }},
        {"a key", [](ReplayFrame& f) { f.Inputs[0].Keys = 0; }},
        {"a person in place 3", [](ReplayFrame& f) { f.Humans = 0x09; }},
    };
    for (const Case& c : cases) {
        ReplayFrame frame = same;
        c.Change(frame);
        EXPECT_FALSE(JoinsRun(frame, context)) << c.What;
    }
    EXPECT_FALSE(JoinsRun(same, FrameContext())) << "a block's first frame";

    // Through the writer: a paused frame of play's input that keeps a digest
    // every frame costs its own entry; the same frames without it run.
    const auto recordedSize = [](bool digests) {
        Paused match = MatchWithPause(2000, [](std::size_t) { return std::int64_t{1000}; });
        for (std::size_t i = 11; i < 2011 && digests; ++i)
            match.Frames[i].StateDigest = i * 0x9e3779b97f4a7c15ull;
        return Recorded(match).size();
    };
    EXPECT_GT(recordedSize(true), recordedSize(false) + 2000 * 4);
}

// A run passed over whole (what the game does before it acts on a file, and
// the check and the playback on a pause) gives the frames and the
// microseconds left of it exactly as reading them one by one would, from
// wherever in the run it is passed over.
TEST(ReplayRuns, ARunPassedOverGivesItsFramesAndTheirDuration)
{
    struct Case {
        std::uint64_t Count;
        std::uint64_t Microseconds;
        std::uint64_t ReadFirst;  // frames of the run read one by one first
    } cases[] = {
        {7, 100, 1}, {7, 100, 2}, {7, 100, 3}, {7, 100, 7}, {4, 3, 1}, {3, 0, 2}, {1000, 999, 500}, {1000, 999, 999},
        {1000, 1001, 1}, {3, 6000001, 1},
    };
    ReplayFrame first;
    first.FrameSeconds = Seconds(1000);
    for (const Case& c : cases) {
        FrameContext context;
        FrameStreams entries;
        EncodeFrameEntry(first, context, entries);
        EncodeRunEntry(c.Count, static_cast<std::int64_t>(c.Microseconds), entries);
        const std::vector<std::uint8_t> joined = entries.Joined();
        FrameDecoder decoder(joined.data(), joined.size());
        ReplayFrame frame;
        ASSERT_TRUE(decoder.Next(frame));
        std::uint64_t read = 0;
        for (std::uint64_t i = 0; i < c.ReadFirst; ++i) {
            ASSERT_TRUE(decoder.Next(frame)) << decoder.Why();
            read += static_cast<std::uint64_t>(FrameMicroseconds(frame));
        }
        const RunRest rest = decoder.SkipRun(~std::uint64_t{0});
        EXPECT_EQ(rest.Frames, c.Count - c.ReadFirst) << c.Count << " frames, " << c.ReadFirst << " read";
        EXPECT_EQ(read + rest.Microseconds, c.Microseconds) << c.Count << " frames, " << c.ReadFirst << " read";
        EXPECT_EQ(decoder.RunLeft(), 0u);
        EXPECT_TRUE(decoder.Done());
    }
}

// A real pause of 1.4 s recorded as one run of 4,294,967,294 frames (a
// crafted file of a few hundred bytes): read through with its run passed
// over whole, the file gives two frames one by one and counts every frame.
// A run that holds more frames than its block counts is refused, passed
// over or not.
TEST(ReplayRuns, ReadingThroughTakesARunWhole)
{
    ReplayFrame first;
    first.FrameSeconds = Seconds(16667);
    first.StateDigest = 7;
    const auto file = [&first](std::uint32_t blockFrames, std::uint64_t runFrames, bool withEnd) {
        FrameContext context;
        FrameStreams entries;
        EncodeFrameEntry(first, context, entries);
        EncodeRunEntry(runFrames, 1400000, entries);
        ReplayPieces pieces = PiecesOf(WrittenBytes(SampleRecording("ice", EmptyStart(), {}, std::nullopt)));
        pieces.Blocks = {EncodeFrames(0, blockFrames, entries.Joined())};
        if (withEnd)
            pieces.End = EncodeEnd(ReplayEnd{blockFrames, ReplayClosed, 17, 1, 2});
        return Assemble(pieces);
    };
    // (First a run of 10 million frames, which reading one by one would
    // still get through.)
    for (const std::uint32_t count : {10000000u, 0xfffffffeu}) {
        const std::vector<std::uint8_t> bytes = file(count + 1, count, true);
        ReplayReader reader(bytes.data(), bytes.size(), "run");
        EXPECT_EQ(ReadThrough(reader), ReplayOutcome::Whole) << reader.Line();
        EXPECT_EQ(reader.FramesRead(), count + 1);
        ASSERT_EQ(reader.FramesGiven(), 2u) << "the run of " << count << " read frame by frame";
    }
    struct Case {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        ReplayOutcome Outcome;
        std::string Line;
    } cases[] = {
        {"a run of 10 in a block of 11", file(11, 10, false), ReplayOutcome::Cut,
         "Replay \"run\" is cut before its end record after frame 11"},
        {"a run of 10 in a block of 3", file(3, 10, false), ReplayOutcome::Refused,
         "Replay \"run\" refused: frame block 1 holds more than its frame count"},
        {"a run of 4294967294 in a block of 2", file(2, 0xfffffffeu, true), ReplayOutcome::Refused,
         "Replay \"run\" refused: frame block 1 holds more than its frame count"},
    };
    for (const Case& c : cases) {
        // One by one, and passed over.
        for (const bool whole : {false, true}) {
            ReplayReader reader(c.Bytes.data(), c.Bytes.size(), "run");
            if (whole)
                ReadThrough(reader);
            else
                ReadThrough(reader, [](const ReplayFrame&) {});
            EXPECT_EQ(reader.Outcome(), c.Outcome) << c.What << (whole ? ", passed over" : "");
            EXPECT_EQ(reader.Line().rfind(c.Line, 0), 0u) << c.What << ": " << reader.Line();
        }
    }
}
