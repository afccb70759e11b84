/*
 * Writes a block's frames into five byte streams and reads them back. EncodeFrameEntry and
 * EncodeRunEntry append entries, FrameStreams::Joined puts the lengths of the first four streams
 * in front, and FrameDecoder splits those bytes back into five ByteReaders and rebuilds frames
 * through Entry, Run and RunFrame. Encoder and decoder each keep a FrameContext in step (the last
 * pointers, people and whole-microsecond duration), so each field is a difference from the frame
 * before. The decoder must read the fields from each stream in exactly the order the encoder wrote
 * them. Its errors are sticky: the first reason is kept and every later Next returns false.
 */
#include "replay/FrameCoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The head byte: seat 0's keys (bits 0..4) and buttons (bits 5, 6); bit 7
// says the flags byte follows.
constexpr unsigned ButtonsShift = 5;
constexpr std::uint8_t FlagsFollow = 0x80;
// The flags byte, never 0 when present.
constexpr std::uint8_t HasEvents = 1u << 0;
constexpr std::uint8_t HasRandoms = 1u << 1;
constexpr std::uint8_t HasStateDigest = 1u << 2;
constexpr std::uint8_t HasWorldDigest = 1u << 3;
constexpr std::uint8_t RawFrameTime = 1u << 4;
constexpr std::uint8_t IsRun = 1u << 5;
constexpr std::uint8_t HumansChange = 1u << 6;
// Bit 7 lies outside KnownFlags, so a flags byte with it set is refused as unknown.
constexpr std::uint8_t KnownFlags = 0x7f;

// The largest duration kept in whole microseconds, INT32_MAX (about 2147 seconds); frame times and
// run sums are checked against it.
constexpr std::int64_t MaxMicroseconds = std::numeric_limits<std::int32_t>::max();

// Divides in double and rounds once to float; ExactMicroseconds and the decoder both go through
// it, so a written microsecond count reads back as the same float bits.
float FromMicroseconds(std::int64_t microseconds)
{
    return static_cast<float>(static_cast<double>(microseconds) / 1.0e6);
}

bool FitsInt32(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

std::uint8_t HeadBits(const ReplayInput& input)
{
    return static_cast<std::uint8_t>(input.Keys | (input.Buttons << ButtonsShift));
}

// Each coordinate goes out as the zigzag of its change from the same seat's last written input,
// widened to 64 bits so the difference of two int32 values cannot overflow; e.g. 100 after 103
// gives -3, zigzag 5, one byte.
void EncodePointer(const ReplayInput& input, const ReplayInput& last, ByteWriter& out)
{
    out.Zigzag(static_cast<std::int64_t>(input.MouseX) - last.MouseX);
    out.Zigzag(static_cast<std::int64_t>(input.MouseY) - last.MouseY);
}

// A zigzag varint whose first byte goes to `low` and the rest to `high`.
void SplitZigzag(std::int64_t value, ByteWriter& low, ByteWriter& high)
{
    // Encodes into a scratch writer first, and a varint always has at least one byte; e.g. a
    // change of 200 (zigzag 400) sends 0x90 to low and 0x03 to high, while a change of -1 sends
    // only 0x01 to low.
    ByteWriter whole;
    whole.Zigzag(value);
    low.U8(whole.Bytes.front());
    high.Raw(whole.Bytes.data() + 1, whole.Bytes.size() - 1);
}

}  // namespace

std::vector<std::uint8_t> FrameStreams::Joined() const
{
    ByteWriter out;
    // The fifth stream's length is not written: the reader gives Rest whatever follows the first
    // four.
    for (const ByteWriter* stream : {&Heads, &TimeLow, &TimeHigh, &Pointers})
        out.Varint(stream->Bytes.size());
    // This order must match SplitStreams and the five readers FrameDecoder builds.
    for (const ByteWriter* stream : {&Heads, &TimeLow, &TimeHigh, &Pointers, &Rest})
        out.Raw(stream->Bytes.data(), stream->Bytes.size());
    return out.Bytes;
}

std::size_t FrameStreams::Size() const
{
    return Heads.Bytes.size() + TimeLow.Bytes.size() + TimeHigh.Bytes.size() + Pointers.Bytes.size() +
           Rest.Bytes.size() + 20;
}

void FrameStreams::Clear()
{
    for (ByteWriter* stream : {&Heads, &TimeLow, &TimeHigh, &Pointers, &Rest})
        stream->Bytes.clear();
}

std::int64_t ExactMicroseconds(float seconds)
{
    const double scaled = static_cast<double>(seconds) * 1.0e6;
    // Written with ! so that NaN fails too; negative values and anything beyond MaxMicroseconds
    // give -1. Negative zero passes here but fails the round trip below, since 0 reads back as +0.
    if (!(scaled >= 0.0 && scaled <= static_cast<double>(MaxMicroseconds)))
        return -1;
    const std::int64_t microseconds = std::llround(scaled);
    // Keeps the count only if reading it back gives the same float bits; e.g. 0.016f scales to
    // about 16000.0008, rounds to 16000, and 16000 / 1e6 rounds back to 0.016f, so 16000 is
    // returned.
    return FloatBits(FromMicroseconds(microseconds)) == FloatBits(seconds) ? microseconds : -1;
}

bool JoinsRun(const ReplayFrame& frame, const FrameContext& context)
{
    // Whether the frame is paused is the caller's test. A block's first frame can never start a
    // run, because a run copies the context's last frame.
    return context.HasFrame && frame.Events.empty() && frame.Randoms.empty() && !frame.StateDigest &&
           !frame.WorldDigest && frame.Humans == context.Humans && frame.Inputs == context.Inputs &&
           ExactMicroseconds(frame.FrameSeconds) >= 0;
}

void EncodeFrameEntry(const ReplayFrame& frame, FrameContext& context, FrameStreams& out)
{
    // -1 means the duration has no exact microsecond count; the frame then goes out as raw float
    // bits in Rest and leaves context.Microseconds as it was.
    const std::int64_t microseconds = ExactMicroseconds(frame.FrameSeconds);
    std::uint8_t flags = 0;
    if (!frame.Events.empty())
        flags |= HasEvents;
    if (!frame.Randoms.empty())
        flags |= HasRandoms;
    if (frame.StateDigest)
        flags |= HasStateDigest;
    if (frame.WorldDigest)
        flags |= HasWorldDigest;
    if (microseconds < 0)
        flags |= RawFrameTime;
    if (frame.Humans != context.Humans)
        flags |= HumansChange;
    // The flags byte is written only when some flag is set, so a present flags byte is never 0,
    // which Entry checks.
    out.Heads.U8(static_cast<std::uint8_t>(HeadBits(frame.Inputs[0]) | (flags ? FlagsFollow : 0)));
    if (flags)
        out.Heads.U8(flags);
    if (flags & HumansChange)
        out.Heads.U8(frame.Humans);
    if (microseconds < 0) {
        out.Rest.F32(frame.FrameSeconds);
    } else {
        // The difference from the last whole-microsecond duration; e.g. 16666 after 16667 writes
        // -1 as the single byte 0x01.
        SplitZigzag(microseconds - context.Microseconds, out.TimeLow, out.TimeHigh);
        context.Microseconds = microseconds;
    }
    // Seat 0's pointer is always written; another seat's head byte and pointer follow only when
    // its bit in Humans is set.
    EncodePointer(frame.Inputs[0], context.Inputs[0], out.Pointers);
    for (int seat = 1; seat < ReplaySeats; ++seat)
        if (frame.Humans & (1u << seat)) {
            const auto s = static_cast<std::size_t>(seat);
            out.Heads.U8(HeadBits(frame.Inputs[s]));
            EncodePointer(frame.Inputs[s], context.Inputs[s], out.Pointers);
        }
    if (flags & HasEvents) {
        out.Rest.Varint(frame.Events.size());
        for (const ReplayEvent& event : frame.Events) {
            out.Rest.U8(event.Type);
            out.Rest.Zigzag(event.Code);
        }
    }
    if (flags & HasRandoms) {
        out.Rest.Varint(frame.Randoms.size());
        // Each value goes out as the unsigned varint of its 64-bit widening; the decoder takes it
        // back only up to ReplayRandomMax.
        for (const std::int32_t value : frame.Randoms)
            out.Rest.Varint(static_cast<std::uint64_t>(value));
    }
    if (frame.StateDigest)
        out.Rest.U64(*frame.StateDigest);
    if (frame.WorldDigest)
        out.Rest.U64(*frame.WorldDigest);
    // The context moves on only after every field went out, so the next entry's differences start
    // from this frame.
    context.HasFrame = true;
    context.Humans = frame.Humans;
    context.Inputs = frame.Inputs;
}

void EncodeRunEntry(std::uint64_t count, std::int64_t microseconds, FrameStreams& out)
{
    // The head byte of a run carries no input of its own: its frames repeat
    // the last frame's.
    out.Heads.U8(FlagsFollow);
    // Exactly this pair of bytes marks a run; Entry refuses a run head with input bits or other
    // flags. A run leaves the context untouched.
    out.Heads.U8(IsRun);
    // The count and the summed duration go to Rest as plain unsigned varints, not to the time
    // streams.
    out.Rest.Varint(count);
    out.Rest.Varint(static_cast<std::uint64_t>(microseconds));
}

namespace {

// The streams of joined entries: empty spans when the lengths do not fit.
struct StreamSpans {
    const std::uint8_t* At[5] = {};
    std::size_t Size[5] = {};
    std::string Problem;
};

StreamSpans SplitStreams(const std::uint8_t* data, std::size_t size)
{
    StreamSpans spans;
    ByteReader in(data, size);
    std::uint64_t lengths[4] = {};
    for (std::uint64_t& length : lengths)
        length = in.Count(size, "a stream of length", 1);
    std::size_t at = in.Position();
    for (int i = 0; i < 5 && in.Ok(); ++i) {
        const std::size_t length = i < 4 ? static_cast<std::size_t>(lengths[i]) : size - std::min(size, at);
        // Compared as size - at so no sum can wrap; e.g. lengths 3 and 9 in a 10-byte tail stop at
        // the second.
        if (length > size - at) {
            spans.Problem = "streams longer than the block's entries";
            return spans;
        }
        spans.At[i] = data + at;
        spans.Size[i] = length;
        at += length;
    }
    if (!in.Ok())
        spans.Problem = in.Why();
    return spans;
}

}  // namespace

// Each reader starts empty and is then pointed at its span; when splitting failed, the spans are
// empty and Problem is set, so Next refuses at once.
FrameDecoder::FrameDecoder(const std::uint8_t* data, std::size_t size)
    : Heads(nullptr, 0), TimeLow(nullptr, 0), TimeHigh(nullptr, 0), Pointers(nullptr, 0), Rest(nullptr, 0)
{
    const StreamSpans spans = SplitStreams(data, size);
    Problem = spans.Problem;
    Heads = ByteReader(spans.At[0], spans.Size[0]);
    TimeLow = ByteReader(spans.At[1], spans.Size[1]);
    TimeHigh = ByteReader(spans.At[2], spans.Size[2]);
    Pointers = ByteReader(spans.At[3], spans.Size[3]);
    Rest = ByteReader(spans.At[4], spans.Size[4]);
}

bool FrameDecoder::Streams() const
{
    return Heads.Ok() && TimeLow.Ok() && TimeHigh.Ok() && Pointers.Ok() && Rest.Ok();
}

bool FrameDecoder::Done() const
{
    return Problem.empty() && Streams() && Heads.Left() == 0 && TimeLow.Left() == 0 && TimeHigh.Left() == 0 &&
           Pointers.Left() == 0 && Rest.Left() == 0 && RunFramesLeft == 0;
}

// A zigzag varint split over the two time streams, as SplitZigzag wrote it.
std::int64_t FrameDecoder::FrameTime()
{
    std::uint64_t value = 0;
    // The first byte comes from TimeLow and every later one from TimeHigh, so a one-byte change
    // leaves TimeHigh untouched.
    ByteReader* from = &TimeLow;
    for (int shift = 0; shift < 64; shift += 7) {
        const std::uint8_t byte = from->U8();
        // A short stream returns 0 here; the failure stays in that reader and Entry's last loop
        // reports it.
        if (!from->Ok())
            return 0;
        // The tenth byte holds the top bit only.
        if (shift == 63 && byte > 1)
            break;
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        // Zigzag back to signed: 1 gives -1, 2 gives 1, 400 gives 200.
        if (!(byte & 0x80))
            return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
        from = &TimeHigh;
    }
    Fail("a varint beyond 64 bits");
    return 0;
}

// Keeps only the first reason and returns false so that callers can write return Fail(...).
bool FrameDecoder::Fail(const std::string& reason)
{
    if (Problem.empty())
        Problem = reason;
    return false;
}

bool FrameDecoder::Next(ReplayFrame& frame)
{
    frame = ReplayFrame();
    // Once a problem is set, every later call returns false without reading.
    if (!Problem.empty())
        return false;
    // Frames of a run already begun are given before any further head byte is read.
    if (RunFramesLeft > 0)
        return RunFrame(frame);
    if (Heads.Left() == 0)
        return Fail("no further frame");
    if (!Entry(frame))
        return false;
    // An Entry that read a run head fills no frame, so the run's first frame is given here; run
    // frames copy the context and skip CheckReplayFrame.
    if (RunFramesLeft > 0)
        return RunFrame(frame);
    const std::string problem = CheckReplayFrame(frame);
    return problem.empty() || Fail(problem);
}

RunRest FrameDecoder::SkipRun(std::uint64_t most)
{
    RunRest rest;
    rest.Frames = std::min(RunFramesLeft, most);
    if (rest.Frames == 0)
        return rest;
    // Frames RunGiven .. RunGiven + Frames - 1: the quotient each, and one
    // microsecond more for those among the first `remainder`.
    const std::uint64_t share = static_cast<std::uint64_t>(RunMicroseconds) / RunCount;
    const std::uint64_t remainder = static_cast<std::uint64_t>(RunMicroseconds) % RunCount;
    const std::uint64_t end = RunGiven + rest.Frames;
    // E.g. 10 microseconds over 4 frames: share 2, remainder 2, so frames 0 and 1 last 3 and
    // frames 2 and 3 last 2; SkipRun(3) from the start returns 3 x 2 + (min(2, 3) - 0) = 8, and a
    // later SkipRun(1) returns 2.
    rest.Microseconds = rest.Frames * share + (remainder > RunGiven ? std::min(remainder, end) - RunGiven : 0);
    RunGiven = end;
    RunFramesLeft -= rest.Frames;
    return rest;
}

// A run's frames share its duration: each gets the quotient, the first
// `remainder` of them a microsecond more.
bool FrameDecoder::RunFrame(ReplayFrame& frame)
{
    const std::uint64_t share = static_cast<std::uint64_t>(RunMicroseconds) / RunCount;
    const std::uint64_t remainder = static_cast<std::uint64_t>(RunMicroseconds) % RunCount;
    frame.FrameSeconds = FromMicroseconds(static_cast<std::int64_t>(share + (RunGiven < remainder ? 1 : 0)));
    frame.Humans = Context.Humans;
    frame.Inputs = Context.Inputs;
    ++RunGiven;
    --RunFramesLeft;
    return true;
}

void FrameDecoder::Run()
{
    RunCount = Rest.Varint();
    const std::uint64_t microseconds = Rest.Varint();
    if (!Rest.Ok()) {
        Fail(Rest.Why());
        return;
    }
    // The count is bounded before the product below is formed, so count x (2^31 - 2) stays within
    // 64 bits.
    if (!Context.HasFrame)
        Fail("a run with no frame before it in its block");
    else if (RunCount == 0 || RunCount > std::numeric_limits<std::uint32_t>::max())
        Fail("a run of " + std::to_string(RunCount) + " frames");
    else if (microseconds > RunCount * (static_cast<std::uint64_t>(MaxMicroseconds) - 1))
        Fail("a run whose frames last too long");  // at most count x (2^31 - 2), as the format says
    RunMicroseconds = static_cast<std::int64_t>(microseconds);
    // A refused run gives no frames, so Next returns false instead of handing out copies.
    RunFramesLeft = Problem.empty() ? RunCount : 0;
    RunGiven = 0;
}

bool FrameDecoder::Entry(ReplayFrame& frame)
{
    const std::uint8_t head = Heads.U8();
    const std::uint8_t flags = (head & FlagsFollow) ? Heads.U8() : 0;
    // A flags byte that is present yet 0, or that has bit 7 set, is refused.
    if ((head & FlagsFollow) && (flags == 0 || (flags & ~KnownFlags) != 0))
        return Fail("a frame with unknown flags");
    if (flags & IsRun) {
        // A run head must be exactly FlagsFollow then IsRun, as EncodeRunEntry writes it.
        if (flags != IsRun || head != FlagsFollow)
            return Fail("a run with more than its count and duration");
        Run();
        return Problem.empty();
    }
    if (flags & HumansChange) {
        Context.Humans = Heads.U8();
        // Checked only when the byte was read: seat 0 must always be played by a person, and no
        // bit may name a seat beyond ReplayAllSeats.
        if (Heads.Ok() && ((Context.Humans & 1) == 0 || (Context.Humans & ~ReplayAllSeats) != 0))
            return Fail("places played by people of " + std::to_string(Context.Humans));
    }
    frame.Humans = Context.Humans;
    if (flags & RawFrameTime) {
        frame.FrameSeconds = Rest.F32();
    } else {
        const std::int64_t microseconds = Context.Microseconds + FrameTime();
        // The range test waits for good streams and no earlier problem, so a short stream is
        // reported as such rather than as a bad time.
        if (Streams() && Problem.empty() && (microseconds < 0 || microseconds > MaxMicroseconds))
            return Fail("a frame time out of range");
        Context.Microseconds = microseconds;
        frame.FrameSeconds = FromMicroseconds(microseconds);
    }
    for (int seat = 0; seat < ReplaySeats && Streams(); ++seat) {
        if (seat > 0 && (frame.Humans & (1u << seat)) == 0)
            continue;
        const auto s = static_cast<std::size_t>(seat);
        const std::uint8_t bits = seat == 0 ? head : Heads.U8();
        // Bit 7 in a later seat's byte would mean a flags byte, which only the head of seat 0 may
        // have.
        if (seat > 0 && (bits & FlagsFollow) != 0)
            return Fail("keys or buttons beyond those the match polls");
        ReplayInput& input = frame.Inputs[s];
        input.Keys = bits & ReplayAllKeys;
        input.Buttons = (bits >> ButtonsShift) & ReplayAllButtons;
        const std::int64_t x = Context.Inputs[s].MouseX + Pointers.Zigzag();
        const std::int64_t y = Context.Inputs[s].MouseY + Pointers.Zigzag();
        if (!FitsInt32(x) || !FitsInt32(y))
            return Fail("a pointer position out of range");
        input.MouseX = static_cast<std::int32_t>(x);
        input.MouseY = static_cast<std::int32_t>(y);
    }
    if (flags & HasEvents) {
        // Each event takes two bytes at least.
        const std::size_t count = Rest.Count(MaxReplayEventsPerFrame, "events in a frame", 2);
        // A flagged list must not be empty, just as the encoder sets the flag only for a non-empty
        // list.
        if (Rest.Ok() && count == 0)
            return Fail("a frame flagged with events that has none");
        frame.Events.resize(count);
        for (ReplayEvent& event : frame.Events) {
            event.Type = Rest.U8();
            const std::int64_t code = Rest.Zigzag();
            if (!FitsInt32(code))
                return Fail("an event code out of range");
            event.Code = static_cast<std::int32_t>(code);
        }
    }
    if (flags & HasRandoms) {
        const std::size_t count = Rest.Count(MaxReplayRandomsPerFrame, "random numbers in a frame", 1);
        if (Rest.Ok() && count == 0)
            return Fail("a frame flagged with random numbers that has none");
        frame.Randoms.resize(count);
        for (std::int32_t& value : frame.Randoms)
            value = static_cast<std::int32_t>(Rest.Count(static_cast<std::uint64_t>(ReplayRandomMax), "a random number"));
    }
    if (flags & HasStateDigest)
        frame.StateDigest = Rest.U64();
    if (flags & HasWorldDigest)
        frame.WorldDigest = Rest.U64();
    // Reads that ran short returned 0 and only marked their reader; here the first such reason
    // becomes the decoder's problem.
    for (const ByteReader* stream : {&Heads, &TimeLow, &TimeHigh, &Pointers, &Rest})
        if (!stream->Ok())
            return Fail(stream->Why());
    if (!Problem.empty())
        return false;
    // HasFrame lets a later run copy this frame; a refused frame never becomes the context.
    Context.HasFrame = true;
    Context.Inputs = frame.Inputs;
    return true;
}

// A fresh context, so pointers and duration are differences from zero and the people start as seat
// 0 alone.
std::vector<std::uint8_t> EncodeLoneFrame(const ReplayFrame& frame)
{
    FrameContext context;
    FrameStreams streams;
    EncodeFrameEntry(frame, context, streams);
    return streams.Joined();
}

// A run needs a frame before it in its block, so a lone entry can only be a plain frame.
std::string DecodeLoneFrame(const std::uint8_t* data, std::size_t size, ReplayFrame& frame)
{
    FrameDecoder decoder(data, size);
    if (!decoder.Next(frame))
        return decoder.Why();
    // Any bytes left after the one frame, in any stream, refuse the message.
    if (!decoder.Done())
        return "more than one frame";
    return {};
}
