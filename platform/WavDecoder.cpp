#include "platform/WavDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Little-endian fields; every caller has checked that the bytes are there.
std::uint32_t Read16(const unsigned char* at) { return at[0] | (at[1] << 8); }
std::uint32_t Read32(const unsigned char* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

struct Format {
    bool Found = false;
    std::uint32_t Tag = 0;
    std::uint32_t Channels = 0;
    std::uint32_t Rate = 0;
    std::uint32_t Bits = 0;
};

struct Data {
    bool Found = false;
    std::size_t Offset = 0;
    std::size_t Bytes = 0;  // what the chunk claims, cut to the bytes present
};

// The "fmt " chunk's fields, from the bytes of its body that are present.
bool ReadFormat(const unsigned char* body, std::size_t length, Format& format)
{
    if (length < 16)
        return false;
    format.Found = true;
    format.Tag = Read16(body);
    format.Channels = Read16(body + 2);
    format.Rate = Read32(body + 4);
    format.Bits = Read16(body + 14);
    // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of
    // its sub-format GUID, at offset 24.
    if (format.Tag == FormatExtensible && length >= 26)
        format.Tag = Read16(body + 24);
    return true;
}

std::string Check(const Format& format)
{
    if (!format.Found)
        return "no format chunk";
    if (format.Tag != FormatPcm)
        return "not integer PCM samples";
    if (format.Channels < 1 || format.Channels > 2)
        return "not one or two channels";
    if (format.Bits != 8 && format.Bits != 16 && format.Bits != 24 && format.Bits != 32)
        return "not 8, 16, 24 or 32 bits a sample";
    if (format.Rate < MinSoundRate || format.Rate > MaxSoundRate)
        return "a sample rate out of range";
    return {};
}

// One sample of `bytesPer` bytes as a 16-bit sample: 8-bit samples are
// unsigned, wider ones signed, and only their top 16 bits are kept.
std::int16_t Sample16(const unsigned char* at, std::uint32_t bytesPer)
{
    if (bytesPer == 1)
        return static_cast<std::int16_t>((at[0] - 128) * 256);
    return static_cast<std::int16_t>(at[bytesPer - 2] | (at[bytesPer - 1] << 8));
}

}  // namespace

bool DecodeWav(const char* bytes, std::size_t size, DecodedSound& sound, std::string& whyNot)
{
    sound = DecodedSound();
    const auto* file = reinterpret_cast<const unsigned char*>(bytes);
    if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) {
        whyNot = "not a RIFF WAVE file";
        return false;
    }
    // The chunks, each an id, a claimed length and a body padded to an even
    // length. Every step moves forward by at least 8 bytes, and the walk ends
    // at the end of the bytes, so it ends.
    Format format;
    Data data;
    std::size_t at = 12;
    while (size - at >= 8 && !(format.Found && data.Found)) {
        const std::uint32_t claimed = Read32(file + at + 4);
        const std::size_t body = at + 8;
        const std::size_t present = std::min<std::size_t>(claimed, size - body);
        if (std::memcmp(file + at, "fmt ", 4) == 0 && !format.Found) {
            ReadFormat(file + body, present, format);
        } else if (std::memcmp(file + at, "data", 4) == 0 && !data.Found) {
            data.Found = true;
            data.Offset = body;
            data.Bytes = present;
        }
        if (claimed >= size - body)
            break;  // the chunk claims the rest of the file, or more
        at = body + claimed + (claimed & 1u);  // at most size: claimed < size - body
    }
    whyNot = Check(format);
    if (!whyNot.empty())
        return false;
    if (!data.Found) {
        whyNot = "no data chunk";
        return false;
    }
    const std::uint32_t bytesPer = format.Bits / 8;
    const std::size_t frameBytes = bytesPer * format.Channels;
    const std::size_t frames = std::min<std::size_t>(data.Bytes / frameBytes,
                                                     static_cast<std::size_t>(format.Rate) * MaxSoundSeconds);
    if (frames == 0) {
        whyNot = "no samples";
        return false;
    }
    sound.Channels = format.Channels;
    sound.SampleRate = format.Rate;
    const std::size_t count = frames * format.Channels;
    sound.Samples.resize(count);
    const unsigned char* in = file + data.Offset;
    for (std::size_t i = 0; i < count; ++i, in += bytesPer)
        sound.Samples[i] = Sample16(in, bytesPer);
    return true;
}
