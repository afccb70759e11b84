#include "replay/ReplayRecords.h"

#include "replay/ReplayBytes.h"
#include "replay/TintCoding.h"

#include <zlib.h>

#include <cmath>
#include <limits>

namespace {

// Bits of a frame's first byte, after the keys (bits 0..4).
constexpr unsigned ButtonsShift = 5;
constexpr std::uint8_t MoreFollows = 0x80;
// Bits of the second byte, present when MoreFollows.
constexpr std::uint8_t HasEvents = 1u << 0;
constexpr std::uint8_t HasRandoms = 1u << 1;
constexpr std::uint8_t HasWorldDigest = 1u << 2;
constexpr std::uint8_t RawFrameTime = 1u << 3;
constexpr std::uint8_t KnownMoreBits = 0x0f;

constexpr std::int64_t MaxMicroseconds = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t BulletBytes = 21;   // five floats and the owner
constexpr std::size_t SmallestFrame = 12; // head, time, two mouse steps, digest
constexpr int CameraFloats = 11;

float FromMicroseconds(std::int64_t microseconds)
{
    return static_cast<float>(static_cast<double>(microseconds) / 1.0e6);
}

// The whole microseconds that give exactly these seconds, or -1.
std::int64_t Microseconds(float seconds)
{
    const double scaled = static_cast<double>(seconds) * 1.0e6;
    if (!(scaled >= 0.0 && scaled <= static_cast<double>(MaxMicroseconds)))
        return -1;
    const std::int64_t microseconds = std::llround(scaled);
    return FloatBits(FromMicroseconds(microseconds)) == FloatBits(seconds) ? microseconds : -1;
}

bool FitsInt32(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

float* CameraField(ReplayCamera& camera, int index)
{
    float* fields[CameraFloats] = {&camera.EyeX, &camera.EyeY, &camera.EyeZ, &camera.CentreX,
                                   &camera.CentreY, &camera.CentreZ, &camera.UpX, &camera.UpY,
                                   &camera.UpZ, &camera.FocusX, &camera.FocusZ};
    return fields[index];
}

// The delta state of a frame block: it starts afresh in every block, so that
// each block reads on its own.
struct FrameContext {
    std::int64_t Microseconds = 0;
    std::int64_t MouseX = 0;
    std::int64_t MouseY = 0;
};

void EncodeFrame(const ReplayFrame& frame, FrameContext& context, ByteWriter& out)
{
    const std::int64_t microseconds = Microseconds(frame.FrameSeconds);
    std::uint8_t more = 0;
    if (!frame.Events.empty())
        more |= HasEvents;
    if (!frame.Randoms.empty())
        more |= HasRandoms;
    if (frame.WorldDigest)
        more |= HasWorldDigest;
    if (microseconds < 0)
        more |= RawFrameTime;
    out.U8(static_cast<std::uint8_t>(frame.Keys | (frame.Buttons << ButtonsShift) | (more ? MoreFollows : 0)));
    if (more)
        out.U8(more);
    if (microseconds < 0) {
        out.F32(frame.FrameSeconds);
    } else {
        out.Zigzag(microseconds - context.Microseconds);
        context.Microseconds = microseconds;
    }
    out.Zigzag(frame.MouseX - context.MouseX);
    out.Zigzag(frame.MouseY - context.MouseY);
    context.MouseX = frame.MouseX;
    context.MouseY = frame.MouseY;
    if (more & HasEvents) {
        out.Varint(frame.Events.size());
        for (const ReplayEvent& event : frame.Events) {
            out.U8(event.Type);
            out.Zigzag(event.Code);
        }
    }
    if (more & HasRandoms) {
        out.Varint(frame.Randoms.size());
        for (const std::int32_t value : frame.Randoms)
            out.Varint(static_cast<std::uint64_t>(value));
    }
    out.U64(frame.StateDigest);
    if (frame.WorldDigest)
        out.U64(*frame.WorldDigest);
}

void DecodeFrame(ByteReader& in, FrameContext& context, ReplayFrame& frame)
{
    const std::uint8_t head = in.U8();
    frame.Keys = head & ReplayAllKeys;
    frame.Buttons = (head >> ButtonsShift) & ReplayAllButtons;
    const std::uint8_t more = (head & MoreFollows) ? in.U8() : 0;
    if ((head & MoreFollows) && (more == 0 || (more & ~KnownMoreBits) != 0))
        in.Fail("a frame with unknown flags");
    if (more & RawFrameTime) {
        frame.FrameSeconds = in.F32();
    } else {
        const std::int64_t microseconds = context.Microseconds + in.Zigzag();
        if (in.Ok() && (microseconds < 0 || microseconds > MaxMicroseconds))
            in.Fail("a frame time out of range");
        context.Microseconds = microseconds;
        frame.FrameSeconds = FromMicroseconds(microseconds);
    }
    const std::int64_t mouseX = context.MouseX + in.Zigzag();
    const std::int64_t mouseY = context.MouseY + in.Zigzag();
    if (!FitsInt32(mouseX) || !FitsInt32(mouseY))
        in.Fail("a pointer position out of range");
    context.MouseX = frame.MouseX = static_cast<std::int32_t>(mouseX);
    context.MouseY = frame.MouseY = static_cast<std::int32_t>(mouseY);
    if (more & HasEvents) {
        // Each event takes two bytes at least.
        const std::size_t count = in.Count(MaxReplayEventsPerFrame, "events in a frame", 2);
        if (count == 0)
            in.Fail("a frame flagged with events that has none");
        frame.Events.resize(count);
        for (ReplayEvent& event : frame.Events) {
            event.Type = in.U8();
            const std::int64_t code = in.Zigzag();
            if (!FitsInt32(code))
                in.Fail("an event code out of range");
            event.Code = static_cast<std::int32_t>(code);
        }
    }
    if (more & HasRandoms) {
        const std::size_t count = in.Count(MaxReplayRandomsPerFrame, "random numbers in a frame", 1);
        if (count == 0)
            in.Fail("a frame flagged with random numbers that has none");
        frame.Randoms.resize(count);
        for (std::int32_t& value : frame.Randoms)
            value = static_cast<std::int32_t>(in.Count(static_cast<std::uint64_t>(ReplayRandomMax), "a random number"));
    }
    frame.StateDigest = in.U64();
    if (more & HasWorldDigest)
        frame.WorldDigest = in.U64();
}

// Empty when the whole payload was read without a fault, else the reason.
std::string Finished(const ByteReader& in)
{
    if (!in.Ok())
        return in.Why();
    if (in.Left() != 0)
        return std::to_string(in.Left()) + " bytes left over";
    return {};
}

}  // namespace

void AppendPreamble(std::vector<std::uint8_t>& out)
{
    out.insert(out.end(), ReplayMagic, ReplayMagic + sizeof ReplayMagic);
    out.push_back(static_cast<std::uint8_t>(ReplayFormatVersion));
    out.push_back(static_cast<std::uint8_t>(ReplayFormatVersion >> 8));
}

std::uint32_t RecordChecksum(std::uint8_t kind, const std::uint8_t* payload, std::size_t size)
{
    ByteWriter head;
    head.U8(kind);
    head.U32(static_cast<std::uint32_t>(size));
    uLong crc = crc32(0L, head.Bytes.data(), static_cast<uInt>(head.Bytes.size()));
    crc = crc32(crc, payload, static_cast<uInt>(size));
    return static_cast<std::uint32_t>(crc);
}

void AppendRecord(std::vector<std::uint8_t>& out, ReplayRecordKind kind, const std::vector<std::uint8_t>& payload)
{
    ByteWriter record;
    record.U8(kind);
    record.U32(static_cast<std::uint32_t>(payload.size()));
    record.Raw(payload.data(), payload.size());
    record.U32(RecordChecksum(kind, payload.data(), payload.size()));
    out.insert(out.end(), record.Bytes.begin(), record.Bytes.end());
}

std::vector<std::uint8_t> EncodeHeader(const ReplayHeader& header)
{
    ByteWriter out;
    out.String(header.GameVersion);
    out.String(header.Build);
    out.String(header.Map);
    out.U64(static_cast<std::uint64_t>(header.StartTime));
    out.F32(header.StartX);
    out.F32(header.StartZ);
    return out.Bytes;
}

std::string DecodeHeader(const std::uint8_t* payload, std::size_t size, ReplayHeader& header)
{
    ByteReader in(payload, size);
    header.GameVersion = in.String(MaxReplayVersionLength, "a game version of length");
    header.Build = in.String(MaxReplayBuildLength, "a build of length");
    header.Map = in.String(MaxReplayMapLength, "a map name of length");
    header.StartTime = static_cast<std::int64_t>(in.U64());
    header.StartX = in.F32();
    header.StartZ = in.F32();
    const std::string problem = Finished(in);
    return problem.empty() ? CheckReplayHeader(header) : problem;
}

std::vector<std::uint8_t> EncodeStart(const ReplayStart& start)
{
    ByteWriter raw;
    for (const std::int32_t block : start.Blocks)
        raw.U8(static_cast<std::uint8_t>(block));
    EncodeTints(start.Blocks, start.Tints, raw);
    raw.Varint(start.Bullets.size());
    for (const ReplayBullet& bullet : start.Bullets) {
        for (const float value : {bullet.PosX, bullet.PosY, bullet.PosZ, bullet.DirX, bullet.DirZ})
            raw.F32(value);
        raw.U8(static_cast<std::uint8_t>(bullet.Owner));
    }
    ReplayCamera camera = start.Camera;
    for (int i = 0; i < CameraFloats; ++i)
        raw.F32(*CameraField(camera, i));

    uLongf packedSize = compressBound(static_cast<uLong>(raw.Bytes.size()));
    std::vector<std::uint8_t> payload(4 + packedSize);
    compress2(payload.data() + 4, &packedSize, raw.Bytes.data(), static_cast<uLong>(raw.Bytes.size()),
              Z_DEFAULT_COMPRESSION);
    payload.resize(4 + packedSize);
    const auto rawSize = static_cast<std::uint32_t>(raw.Bytes.size());
    for (int i = 0; i < 4; ++i)
        payload[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rawSize >> (8 * i));
    return payload;
}

std::string DecodeStart(const std::uint8_t* payload, std::size_t size, ReplayStart& start)
{
    ByteReader packed(payload, size);
    const std::uint32_t rawSize = packed.U32();
    if (!packed.Ok())
        return packed.Why();
    // Inflate no more than the payload can hold.
    const std::size_t packedSize = packed.Left();
    if (rawSize > MaxStartRawBytes)
        return std::to_string(rawSize) + " bytes, more than " + std::to_string(MaxStartRawBytes);
    if (rawSize > packedSize * MaxInflateRatio)
        return std::to_string(rawSize) + " bytes, more than its " +
               std::to_string(packedSize) + " compressed bytes can hold";
    std::vector<std::uint8_t> raw(rawSize);
    uLongf rawGot = rawSize;
    uLong packedUsed = static_cast<uLong>(packedSize);
    const int result = uncompress2(raw.data(), &rawGot, packed.Take(packedSize), &packedUsed);
    if (result != Z_OK || rawGot != rawSize || packedUsed != packedSize)
        return "does not inflate to the " + std::to_string(rawSize) + " bytes it states";

    ByteReader in(raw.data(), raw.size());
    const std::uint8_t* blocks = in.Take(static_cast<std::size_t>(WorldCells));
    if (!blocks)
        return "shorter than the world";
    start.Blocks.assign(blocks, blocks + WorldCells);
    DecodeTints(start.Blocks, in, start.Tints);
    const std::size_t bullets = in.Count(MaxReplayBullets, "bullets", BulletBytes);
    start.Bullets.resize(bullets);
    for (ReplayBullet& bullet : start.Bullets) {
        for (float* value : {&bullet.PosX, &bullet.PosY, &bullet.PosZ, &bullet.DirX, &bullet.DirZ})
            *value = in.F32();
        bullet.Owner = in.U8();
    }
    for (int i = 0; i < CameraFloats; ++i)
        *CameraField(start.Camera, i) = in.F32();
    const std::string problem = Finished(in);
    return problem.empty() ? CheckReplayStart(start) : problem;
}

std::vector<std::uint8_t> EncodeFrames(std::uint32_t firstFrame, const ReplayFrame* frames, std::size_t count)
{
    ByteWriter out;
    out.U32(firstFrame);
    out.Varint(count);
    FrameContext context;
    for (std::size_t i = 0; i < count; ++i)
        EncodeFrame(frames[i], context, out);
    return out.Bytes;
}

std::string DecodeFrames(const std::uint8_t* payload, std::size_t size, std::vector<ReplayFrame>& frames)
{
    ByteReader in(payload, size);
    const std::uint32_t first = in.U32();
    if (in.Ok() && first != frames.size())
        return "starts at frame " + std::to_string(first) + " where frame " + std::to_string(frames.size()) +
               " was due";
    const std::size_t count = in.Count(MaxFramesPerBlock, "frames in a block", SmallestFrame);
    if (in.Ok() && count == 0)
        return "no frames";
    const std::size_t before = frames.size();
    FrameContext context;
    for (std::size_t i = 0; i < count && in.Ok(); ++i) {
        frames.emplace_back();
        DecodeFrame(in, context, frames.back());
        const std::string problem = in.Ok() ? CheckReplayFrame(frames.back()) : in.Why();
        if (!problem.empty()) {
            frames.resize(before);
            return "frame " + std::to_string(before + i) + ": " + problem;
        }
    }
    const std::string problem = Finished(in);
    if (!problem.empty())
        frames.resize(before);
    return problem;
}

std::vector<std::uint8_t> EncodeEnd(const ReplayEnd& end)
{
    ByteWriter out;
    out.U32(end.Frames);
    out.U8(static_cast<std::uint8_t>(end.Winner));
    out.U64(end.WorldDigest);
    return out.Bytes;
}

std::string DecodeEnd(const std::uint8_t* payload, std::size_t size, ReplayEnd& end)
{
    ByteReader in(payload, size);
    end.Frames = in.U32();
    end.Winner = static_cast<std::int8_t>(in.U8());
    end.WorldDigest = in.U64();
    const std::string problem = Finished(in);
    return problem.empty() ? CheckReplayEnd(end) : problem;
}
