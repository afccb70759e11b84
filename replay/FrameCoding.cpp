#include "replay/FrameCoding.h"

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
constexpr std::uint8_t KnownFlags = 0x7f;

constexpr std::int64_t MaxMicroseconds = std::numeric_limits<std::int32_t>::max();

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

void EncodePointer(const ReplayInput& input, ReplayInput& last, ByteWriter& out)
{
    out.Zigzag(static_cast<std::int64_t>(input.MouseX) - last.MouseX);
    out.Zigzag(static_cast<std::int64_t>(input.MouseY) - last.MouseY);
}

}  // namespace

std::int64_t ExactMicroseconds(float seconds)
{
    const double scaled = static_cast<double>(seconds) * 1.0e6;
    if (!(scaled >= 0.0 && scaled <= static_cast<double>(MaxMicroseconds)))
        return -1;
    const std::int64_t microseconds = std::llround(scaled);
    return FloatBits(FromMicroseconds(microseconds)) == FloatBits(seconds) ? microseconds : -1;
}

bool JoinsRun(const ReplayFrame& frame, const FrameContext& context)
{
    return context.HasFrame && frame.Events.empty() && frame.Randoms.empty() && !frame.StateDigest &&
           !frame.WorldDigest && frame.Humans == context.Humans && frame.Inputs == context.Inputs &&
           ExactMicroseconds(frame.FrameSeconds) >= 0;
}

void EncodeFrameEntry(const ReplayFrame& frame, FrameContext& context, ByteWriter& out)
{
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
    out.U8(static_cast<std::uint8_t>(HeadBits(frame.Inputs[0]) | (flags ? FlagsFollow : 0)));
    if (flags)
        out.U8(flags);
    if (flags & HumansChange)
        out.U8(frame.Humans);
    if (microseconds < 0) {
        out.F32(frame.FrameSeconds);
    } else {
        out.Zigzag(microseconds - context.Microseconds);
        context.Microseconds = microseconds;
    }
    EncodePointer(frame.Inputs[0], context.Inputs[0], out);
    for (int seat = 1; seat < ReplaySeats; ++seat)
        if (frame.Humans & (1u << seat)) {
            const auto s = static_cast<std::size_t>(seat);
            out.U8(HeadBits(frame.Inputs[s]));
            EncodePointer(frame.Inputs[s], context.Inputs[s], out);
        }
    if (flags & HasEvents) {
        out.Varint(frame.Events.size());
        for (const ReplayEvent& event : frame.Events) {
            out.U8(event.Type);
            out.Zigzag(event.Code);
        }
    }
    if (flags & HasRandoms) {
        out.Varint(frame.Randoms.size());
        for (const std::int32_t value : frame.Randoms)
            out.Varint(static_cast<std::uint64_t>(value));
    }
    if (frame.StateDigest)
        out.U64(*frame.StateDigest);
    if (frame.WorldDigest)
        out.U64(*frame.WorldDigest);
    context.HasFrame = true;
    context.Humans = frame.Humans;
    context.Inputs = frame.Inputs;
}

void EncodeRunEntry(std::uint64_t count, std::int64_t microseconds, ByteWriter& out)
{
    // The head byte of a run carries no input of its own: its frames repeat
    // the last frame's.
    out.U8(FlagsFollow);
    out.U8(IsRun);
    out.Varint(count);
    out.Varint(static_cast<std::uint64_t>(microseconds));
}

bool FrameDecoder::Fail(const std::string& reason)
{
    In.Fail(reason);
    if (Problem.empty())
        Problem = In.Why();
    return false;
}

bool FrameDecoder::Next(ReplayFrame& frame)
{
    frame = ReplayFrame();
    if (!Problem.empty())
        return false;
    if (RunLeft > 0)
        return RunFrame(frame);
    if (!In.Ok() || In.Left() == 0)
        return Fail("no further frame");
    if (!Entry(frame))
        return false;
    if (RunLeft > 0)
        return RunFrame(frame);
    const std::string problem = CheckReplayFrame(frame);
    return problem.empty() || Fail(problem);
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
    --RunLeft;
    return true;
}

void FrameDecoder::Run()
{
    RunCount = In.Varint();
    const std::uint64_t microseconds = In.Varint();
    if (!In.Ok())
        return;
    if (!Context.HasFrame)
        Fail("a run with no frame before it in its block");
    else if (RunCount == 0 || RunCount > std::numeric_limits<std::uint32_t>::max())
        Fail("a run of " + std::to_string(RunCount) + " frames");
    else if (microseconds > RunCount * (static_cast<std::uint64_t>(MaxMicroseconds) - 1))
        Fail("a run whose frames last too long");  // at most count x (2^31 - 2), as the format says
    RunMicroseconds = static_cast<std::int64_t>(microseconds);
    RunLeft = In.Ok() ? RunCount : 0;
    RunGiven = 0;
}

bool FrameDecoder::Entry(ReplayFrame& frame)
{
    const std::uint8_t head = In.U8();
    const std::uint8_t flags = (head & FlagsFollow) ? In.U8() : 0;
    if ((head & FlagsFollow) && (flags == 0 || (flags & ~KnownFlags) != 0))
        return Fail("a frame with unknown flags");
    if (flags & IsRun) {
        if (flags != IsRun || head != FlagsFollow)
            return Fail("a run with more than its count and duration");
        Run();
        return In.Ok() || Fail(In.Why());
    }
    if (flags & HumansChange) {
        Context.Humans = In.U8();
        if (In.Ok() && ((Context.Humans & 1) == 0 || (Context.Humans & ~ReplayAllSeats) != 0))
            return Fail("places played by people of " + std::to_string(Context.Humans));
    }
    frame.Humans = Context.Humans;
    if (flags & RawFrameTime) {
        frame.FrameSeconds = In.F32();
    } else {
        const std::int64_t microseconds = Context.Microseconds + In.Zigzag();
        if (In.Ok() && (microseconds < 0 || microseconds > MaxMicroseconds))
            return Fail("a frame time out of range");
        Context.Microseconds = microseconds;
        frame.FrameSeconds = FromMicroseconds(microseconds);
    }
    for (int seat = 0; seat < ReplaySeats && In.Ok(); ++seat) {
        if (seat > 0 && (frame.Humans & (1u << seat)) == 0)
            continue;
        const auto s = static_cast<std::size_t>(seat);
        const std::uint8_t bits = seat == 0 ? head : In.U8();
        if (seat > 0 && (bits & FlagsFollow) != 0)
            return Fail("keys or buttons beyond those the match polls");
        ReplayInput& input = frame.Inputs[s];
        input.Keys = bits & ReplayAllKeys;
        input.Buttons = (bits >> ButtonsShift) & ReplayAllButtons;
        const std::int64_t x = Context.Inputs[s].MouseX + In.Zigzag();
        const std::int64_t y = Context.Inputs[s].MouseY + In.Zigzag();
        if (!FitsInt32(x) || !FitsInt32(y))
            return Fail("a pointer position out of range");
        input.MouseX = static_cast<std::int32_t>(x);
        input.MouseY = static_cast<std::int32_t>(y);
    }
    if (flags & HasEvents) {
        // Each event takes two bytes at least.
        const std::size_t count = In.Count(MaxReplayEventsPerFrame, "events in a frame", 2);
        if (In.Ok() && count == 0)
            return Fail("a frame flagged with events that has none");
        frame.Events.resize(count);
        for (ReplayEvent& event : frame.Events) {
            event.Type = In.U8();
            const std::int64_t code = In.Zigzag();
            if (!FitsInt32(code))
                return Fail("an event code out of range");
            event.Code = static_cast<std::int32_t>(code);
        }
    }
    if (flags & HasRandoms) {
        const std::size_t count = In.Count(MaxReplayRandomsPerFrame, "random numbers in a frame", 1);
        if (In.Ok() && count == 0)
            return Fail("a frame flagged with random numbers that has none");
        frame.Randoms.resize(count);
        for (std::int32_t& value : frame.Randoms)
            value = static_cast<std::int32_t>(In.Count(static_cast<std::uint64_t>(ReplayRandomMax), "a random number"));
    }
    if (flags & HasStateDigest)
        frame.StateDigest = In.U64();
    if (flags & HasWorldDigest)
        frame.WorldDigest = In.U64();
    if (!In.Ok())
        return Fail(In.Why());
    Context.HasFrame = true;
    Context.Inputs = frame.Inputs;
    return true;
}
