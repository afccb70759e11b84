/*
 * Turns the in-memory parts of a recording into record payloads and back, and frames each payload
 * as a checksummed record. The start state and frame entries are deflated through Packed, which
 * prefixes the raw length. They are inflated through Unpacked, which refuses sizes beyond a cap or
 * beyond what deflate could produce. Each Decode* reads fields in the order its Encode* wrote
 * them, requires the payload to be fully consumed, then runs the matching Check* of
 * ReplayRecording.h.
 */
#include "replay/ReplayRecords.h"

#include "replay/ReplayBytes.h"
#include "replay/TintCoding.h"

#include <zlib.h>

#include <cmath>
#include <limits>

namespace {

// Five floats of 4 bytes and a one-byte owner: 5 * 4 + 1 = 21.
constexpr std::size_t BulletBytes = 21;   // five floats and the owner
constexpr int CameraFloats = 11;

// Changed only through SetReplayCompressForTests; Packed calls through it.
ReplayCompressCall CompressCall = compress2;

// Maps an index 0..CameraFloats - 1 to a field; this order is the camera's byte order in the start
// payload, shared by encoder and decoder.
float* CameraField(ReplayCamera& camera, int index)
{
    float* fields[CameraFloats] = {&camera.EyeX, &camera.EyeY, &camera.EyeZ, &camera.CentreX,
                                   &camera.CentreY, &camera.CentreZ, &camera.UpX, &camera.UpY,
                                   &camera.UpZ, &camera.FocusX, &camera.FocusZ};
    return fields[index];
}

// Bytes packed as a payload holds them: their length (u32), then one zlib
// stream; empty when zlib fails.
std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& raw)
{
    // compressBound gives the worst-case deflate size; the compress call then lowers packedSize to
    // what it used, and the resize below trims to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> payload(4 + packedSize);
    if (CompressCall(payload.data() + 4, &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                     Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    payload.resize(4 + packedSize);
    const auto rawSize = static_cast<std::uint32_t>(raw.size());
    // The raw length goes in low byte first: 300 bytes are written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        payload[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rawSize >> (8 * i));
    return payload;
}

// The rest of `in` unpacked into `raw`: inflates no more than `maxRaw` and
// than the compressed bytes can hold. Empty, or the reason it is refused.
std::string Unpacked(ByteReader& in, std::size_t maxRaw, std::vector<std::uint8_t>& raw)
{
    const std::uint32_t rawSize = in.U32();
    if (!in.Ok())
        return in.Why();
    const std::size_t packedSize = in.Left();
    if (rawSize > maxRaw)
        return std::to_string(rawSize) + " bytes, more than " + std::to_string(maxRaw);
    // A length the compressed bytes could not produce is refused before any allocation: 100
    // compressed bytes may state at most 103200.
    if (rawSize > packedSize * MaxInflateRatio)
        return std::to_string(rawSize) + " bytes, more than its " + std::to_string(packedSize) +
               " compressed bytes can hold";
    raw.resize(rawSize);
    uLongf rawGot = rawSize;
    uLong packedUsed = static_cast<uLong>(packedSize);
    // Take consumes every remaining byte. Requiring packedUsed to equal packedSize refuses data
    // trailing the zlib stream, and rawGot must match the stated length exactly.
    const int result = uncompress2(raw.data(), &rawGot, in.Take(packedSize), &packedUsed);
    if (result != Z_OK || rawGot != rawSize || packedUsed != packedSize)
        return "does not inflate to the " + std::to_string(rawSize) + " bytes it states";
    return {};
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

void SetReplayCompressForTests(ReplayCompressCall compress) { CompressCall = compress ? compress : compress2; }

void AppendPreamble(std::vector<std::uint8_t>& out)
{
    out.insert(out.end(), ReplayMagic, ReplayMagic + sizeof ReplayMagic);
    out.push_back(static_cast<std::uint8_t>(ReplayFormatVersion));
    out.push_back(static_cast<std::uint8_t>(ReplayFormatVersion >> 8));
}

std::size_t MaxPayload(std::uint8_t kind)
{
    switch (kind) {
    case HeaderRecord: return MaxHeaderPayload;
    case StartRecord: return MaxStartPayload;
    case FramesRecord: return MaxFramesPayload;
    // The end payload has one fixed size, so its maximum is that size; an unknown kind byte yields
    // 0.
    case EndRecord: return EndPayloadBytes;
    default: return 0;
    }
}

std::uint32_t PayloadChecksum(const std::uint8_t* payload, std::size_t size)
{
    // crc32(0, Z_NULL, 0) yields zlib's initial CRC value, so the result is the standard CRC-32 of
    // the bytes.
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), payload, static_cast<uInt>(size)));
}

void AppendRecord(std::vector<std::uint8_t>& out, ReplayRecordKind kind, const std::vector<std::uint8_t>& payload)
{
    // The record is built apart from out so that, when the head checksum is taken, record.Bytes
    // holds just the kind and length: five bytes.
    ByteWriter record;
    record.U8(kind);
    record.U32(static_cast<std::uint32_t>(payload.size()));
    record.U32(PayloadChecksum(record.Bytes.data(), record.Bytes.size()));
    // A record thus takes the payload's size plus RecordFrameBytes: a 25-byte end payload becomes
    // 38 bytes.
    record.Raw(payload.data(), payload.size());
    record.U32(PayloadChecksum(payload.data(), payload.size()));
    out.insert(out.end(), record.Bytes.begin(), record.Bytes.end());
}

bool ReadRecordHead(const std::uint8_t* head, std::uint8_t& kind, std::uint32_t& length)
{
    ByteReader in(head, RecordHeadBytes);
    // kind and length are set even when the checksum fails, so callers must test the result before
    // using them.
    kind = in.U8();
    length = in.U32();
    return in.U32() == PayloadChecksum(head, 5);
}

// Field order here must match DecodeHeader exactly; the payload carries no field tags.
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
    // Each string read is capped by its format bound, and the label names it in the reason. Fields
    // are assigned as they are read, so a refused payload can leave the header partly filled.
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
    // One byte per cell, which holds because CheckReplayStart has kept each block to 0..3.
    for (const std::int32_t block : start.Blocks)
        raw.U8(static_cast<std::uint8_t>(block));
    EncodeTints(start.Blocks, start.Tints, raw);
    raw.Varint(start.Bullets.size());
    for (const ReplayBullet& bullet : start.Bullets) {
        for (const float value : {bullet.PosX, bullet.PosY, bullet.PosZ, bullet.DirX, bullet.DirZ})
            raw.F32(value);
        raw.U8(static_cast<std::uint8_t>(bullet.Owner));
    }
    // A copy, because CameraField takes a non-const camera.
    ReplayCamera camera = start.Camera;
    for (int i = 0; i < CameraFloats; ++i)
        raw.F32(*CameraField(camera, i));

    return Packed(raw.Bytes);
}

std::string DecodeStart(const std::uint8_t* payload, std::size_t size, ReplayStart& start)
{
    ByteReader packed(payload, size);
    std::vector<std::uint8_t> raw;
    const std::string unpacked = Unpacked(packed, MaxStartRawBytes, raw);
    if (!unpacked.empty())
        return unpacked;

    ByteReader in(raw.data(), raw.size());
    const std::uint8_t* blocks = in.Take(static_cast<std::size_t>(WorldCells));
    if (!blocks)
        return "shorter than the world";
    // Each byte becomes a block value of 0..255; values above ReplayMaterials are refused later by
    // CheckReplayStart.
    start.Blocks.assign(blocks, blocks + WorldCells);
    DecodeTints(start.Blocks, in, start.Tints);
    const std::size_t bullets = in.Count(MaxReplayBullets, "bullets", BulletBytes);
    start.Bullets.resize(bullets);
    for (ReplayBullet& bullet : start.Bullets) {
        for (float* value : {&bullet.PosX, &bullet.PosY, &bullet.PosZ, &bullet.DirX, &bullet.DirZ})
            *value = in.F32();
        // Owner is read as one byte, 0..255, and is checked against ReplayLastCombatant only in
        // CheckReplayStart.
        bullet.Owner = in.U8();
    }
    for (int i = 0; i < CameraFloats; ++i)
        *CameraField(start.Camera, i) = in.F32();
    const std::string problem = Finished(in);
    return problem.empty() ? CheckReplayStart(start) : problem;
}

std::vector<std::uint8_t> EncodeFrames(std::uint32_t firstFrame, std::uint32_t frames,
                                       const std::vector<std::uint8_t>& entries)
{
    const std::vector<std::uint8_t> packed = Packed(entries);
    if (packed.empty())
        return {};
    ByteWriter out;
    out.U32(firstFrame);
    out.U32(frames);
    out.Raw(packed.data(), packed.size());
    return out.Bytes;
}

std::string DecodeFrames(const std::uint8_t* payload, std::size_t size, std::uint32_t& firstFrame,
                         std::uint32_t& frames, std::vector<std::uint8_t>& entries)
{
    ByteReader in(payload, size);
    firstFrame = in.U32();
    frames = in.U32();
    if (!in.Ok())
        return in.Why();
    if (frames == 0)
        return "no frames";
    // firstFrame + frames must not pass 4294967295: with firstFrame 4294967290 only up to 5 frames
    // fit, so 10 is refused. Written as a subtraction, the test itself cannot overflow.
    if (frames > std::numeric_limits<std::uint32_t>::max() - firstFrame)
        return "frames beyond frame 4294967295";
    return Unpacked(in, MaxFramesRawBytes, entries);
}

std::vector<std::uint8_t> EncodeEnd(const ReplayEnd& end)
{
    ByteWriter out;
    out.U32(end.Frames);
    // Ending is stored as a byte: -1 becomes 255 and -2 becomes 254, and DecodeEnd's int8_t cast
    // turns them back.
    out.U8(static_cast<std::uint8_t>(end.Ending));
    out.U32(end.PlayMilliseconds);
    out.U64(end.StateDigest);
    out.U64(end.WorldDigest);
    return out.Bytes;
}

std::string DecodeEnd(const std::uint8_t* payload, std::size_t size, ReplayEnd& end)
{
    ByteReader in(payload, size);
    end.Frames = in.U32();
    end.Ending = static_cast<std::int8_t>(in.U8());
    end.PlayMilliseconds = in.U32();
    end.StateDigest = in.U64();
    end.WorldDigest = in.U64();
    const std::string problem = Finished(in);
    return problem.empty() ? CheckReplayEnd(end) : problem;
}
