// The sound decoder: the WAVE files the game ships decode to what SFML's
// reader gives, every integer PCM layout converts to 16 bits, and no claim of
// the file makes it take more than the bytes present (or MaxSoundSeconds) or
// read a byte past them: every file is decoded from bytes that end against a
// guard page.
#include "platform/WavDecoder.h"
#include "support/TestSupport.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Little-endian, low byte first: 0x1234 is written as 0x34 then 0x12.
void Put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half and then high half, so the four bytes come out little-endian.
void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Writes `claimed` as the length field whatever the body's real size, and adds no pad byte, for
// files whose header misstates its chunk.
std::string Chunk(const char* id, const std::string& body, std::uint32_t claimed)
{
    std::string out(id, 4);
    Put32(out, claimed);
    return out + body;
}

// Honest length, plus the pad byte RIFF puts after an odd body; the pad byte is not counted in the
// length.
std::string Chunk(const char* id, const std::string& body)
{
    std::string out = Chunk(id, body, static_cast<std::uint32_t>(body.size()));
    if (body.size() % 2 == 1)
        out += '\0';
    return out;
}

// The 16-byte format body; for 1 channel, 16 bits and 44100 Hz the byte rate is 88200 and the
// block alignment 2.
std::string FormatBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits)
{
    std::string body;
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * channels * bits / 8);
    Put16(body, channels * bits / 8);
    Put16(body, bits);
    return body;
}

// The RIFF length counts "WAVE" (4 bytes) and the chunks, not the 8-byte RIFF header.
std::string Wave(const std::string& chunks)
{
    std::string out = "RIFF";
    Put32(out, static_cast<std::uint32_t>(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

struct Result {
    bool Ok = false;
    DecodedSound Sound;
    std::string WhyNot;
};

// Decodes from a copy that ends against a guard page: a read past the last
// byte ends the test program.
Result Decode(const std::string& bytes)
{
    const GuardedBytes guarded(bytes);
    Result result;
    // Data and Size describe the guarded copy, which ends exactly at the last byte of `bytes`.
    result.Ok = DecodeWav(guarded.Data(), guarded.Size(), result.Sound, result.WhyNot);
    return result;
}

// SFML's own reader decodes to 16-bit samples; an empty vector means it could not open the file,
// and the resize keeps only the samples actually read.
std::vector<std::int16_t> ReadWithSfml(const std::string& path)
{
    sf::InputSoundFile file;
    if (!file.openFromFile(path))
        return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(file.getSampleCount()));
    samples.resize(static_cast<std::size_t>(file.read(samples.data(), samples.size())));
    return samples;
}

}  // namespace

TEST(WavDecoder, TheGamesSoundsDecodeAsSfmlReadsThem)
{
    for (const char* name : {"explosion1", "explosion2", "shoot", "select"}) {
        const std::string path = std::string(BRIMOLUND_SOURCE_DIR) + "/data/sounds/" + name + ".wav";
        const Result result = Decode(ReadBytes(path));
        ASSERT_TRUE(result.Ok) << name << ": " << result.WhyNot;
        EXPECT_EQ(result.Sound.Channels, 1u) << name;
        EXPECT_EQ(result.Sound.SampleRate, 44100u) << name;
        EXPECT_EQ(result.Sound.Samples, ReadWithSfml(path)) << name;
    }
}

TEST(WavDecoder, EveryIntegerLayoutBecomes16Bits)
{
    // Two frames: the loudest negative sample, then a quiet positive one.
    struct Case {
        const char* Name;
        std::uint32_t Tag, Channels, Bits;
        std::string Data;
        std::vector<std::int16_t> Expected;
    };
    std::string extensible = FormatBody(0xFFFE, 1, 8000, 16);
    Put16(extensible, 22);      // extra bytes
    Put16(extensible, 16);      // valid bits
    Put32(extensible, 4);       // channel mask
    Put16(extensible, 1);       // sub-format: PCM
    extensible += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    // Each width keeps its top 16 bits. For 8 bits, which are unsigned, 0x00 gives -32768 and 0x81
    // gives (0x81 - 128) << 8 = 256. For 24 bits, FF 00 80 is 0x800000, giving -32768, and 00 01
    // 00 gives 1. For 32 bits, 0x80000000 gives -32768 and 0x0001FFFF gives 1.
    const Case cases[] = {
        {"8-bit mono", 1, 1, 8, std::string("\x00\x81", 2), {-32768, 256}},
        {"16-bit mono", 1, 1, 16, std::string("\x00\x80\x01\x00", 4), {-32768, 1}},
        {"16-bit stereo", 1, 2, 16, std::string("\x00\x80\x01\x00\x02\x00\x03\x00", 8), {-32768, 1, 2, 3}},
        {"24-bit mono", 1, 1, 24, std::string("\xFF\x00\x80\x00\x01\x00", 6), {-32768, 1}},
        {"32-bit mono", 1, 1, 32, std::string("\x00\x00\x00\x80\xFF\xFF\x01\x00", 8), {-32768, 1}},
    };
    for (const Case& c : cases) {
        const Result result = Decode(Wave(Chunk("fmt ", FormatBody(c.Tag, c.Channels, 8000, c.Bits)) +
                                          Chunk("data", c.Data)));
        ASSERT_TRUE(result.Ok) << c.Name << ": " << result.WhyNot;
        EXPECT_EQ(result.Sound.Samples, c.Expected) << c.Name;
        EXPECT_EQ(result.Sound.Channels, c.Channels) << c.Name;
        EXPECT_EQ(result.Sound.SampleRate, 8000u) << c.Name;
    }
    // The extensible layout decodes like plain PCM: one 16-bit sample, 5.
    const Result fromExtensible = Decode(Wave(Chunk("fmt ", extensible) + Chunk("data", std::string("\x05\x00", 2))));
    ASSERT_TRUE(fromExtensible.Ok) << fromExtensible.WhyNot;
    EXPECT_EQ(fromExtensible.Sound.Samples, std::vector<std::int16_t>{5});
}

TEST(WavDecoder, OtherChunksAndOddLengthsAreSteppedOver)
{
    const std::string data = std::string("\x07\x00\x08\x00", 4);
    // The odd "LIST" body is followed by its pad byte, which must be skipped to find "fmt ";
    // "fact" is stepped over unread.
    const Result result = Decode(Wave(Chunk("LIST", "abc") + Chunk("fmt ", FormatBody(1, 1, 22050, 16)) +
                                      Chunk("fact", std::string(4, '\0')) + Chunk("data", data)));
    ASSERT_TRUE(result.Ok) << result.WhyNot;
    EXPECT_EQ(result.Sound.Samples, (std::vector<std::int16_t>{7, 8}));
}

// What the file claims against what it holds: the samples present are taken,
// never more, and never more than MaxSoundSeconds.
TEST(WavDecoder, ClaimsBeyondTheBytesPresentAreCut)
{
    const std::string format = Chunk("fmt ", FormatBody(1, 1, 44100, 16));
    constexpr long Refused = -1;
    const struct {
        const char* Name;
        std::string Bytes;
        long Samples;  // or Refused
    } cases[] = {
        {"the 144-byte file whose data chunk claims 2 GB: its 50 samples",
         Wave(format + Chunk("data", std::string(100, '\x01'), 0x7FFFFFF0u)), 50},
        {"the largest length the field holds, and an odd byte at the end",
         Wave(format + Chunk("data", std::string(7, '\x01'), 0xFFFFFFFFu)), 3},
        {"a data chunk shorter than the file: the bytes after it are no samples",
         Wave(format + Chunk("data", std::string(10, '\x01'), 4)), 2},
        {"a format chunk claiming the whole file hides the data",
         Wave(Chunk("fmt ", FormatBody(1, 1, 44100, 16), 0x7FFFFFFFu) + Chunk("data", std::string(10, '\x01'))),
         Refused},
        {"a minute at 8 kHz, cut to MaxSoundSeconds",
         Wave(Chunk("fmt ", FormatBody(1, 1, 8000, 8)) + Chunk("data", std::string(8000 * 60, '\x80'))),
         8000L * MaxSoundSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Result result = Decode(c.Bytes);
        if (c.Samples == Refused) {
            EXPECT_FALSE(result.Ok);
            continue;
        }
        ASSERT_TRUE(result.Ok) << result.WhyNot;
        EXPECT_EQ(static_cast<long>(result.Sound.Samples.size()), c.Samples);
    }
}

TEST(WavDecoder, FilesItCannotPlayAreRefusedWithAReason)
{
    const std::string data = Chunk("data", std::string(8, '\x01'));
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not RIFF", "OggS" + std::string(100, '\0')},
        {"RIFF but not WAVE", std::string("RIFF\x04\x00\x00\x00" "AVI ", 12)},
        {"the header alone", Wave("")},
        {"no format chunk", Wave(data)},
        {"no data chunk", Wave(Chunk("fmt ", FormatBody(1, 1, 44100, 16)))},
        // 67 bytes: the odd chunk's body ends the file, its pad byte missing.
        {"no data chunk, an odd chunk last without its pad byte",
         Wave(Chunk("fmt ", FormatBody(1, 1, 44100, 16)) + Chunk("LIST", std::string(23, 'x'), 23))},
        {"an odd chunk without its pad byte and nothing else", Wave(Chunk("LIST", "abc", 3))},
        {"a format chunk cut short", Wave(Chunk("fmt ", FormatBody(1, 1, 44100, 16).substr(0, 10)) + data)},
        {"floating point", Wave(Chunk("fmt ", FormatBody(3, 1, 44100, 32)) + data)},
        {"compressed", Wave(Chunk("fmt ", FormatBody(2, 1, 44100, 4)) + data)},
        {"no channel", Wave(Chunk("fmt ", FormatBody(1, 0, 44100, 16)) + data)},
        {"six channels", Wave(Chunk("fmt ", FormatBody(1, 6, 44100, 16)) + data)},
        {"12 bits", Wave(Chunk("fmt ", FormatBody(1, 1, 44100, 12)) + data)},
        {"0 bits", Wave(Chunk("fmt ", FormatBody(1, 1, 44100, 0)) + data)},
        {"a rate of 0", Wave(Chunk("fmt ", FormatBody(1, 1, 0, 16)) + data)},
        {"a rate of 4 GHz", Wave(Chunk("fmt ", FormatBody(1, 1, 0xFFFFFFFFu, 16)) + data)},
        {"no whole frame", Wave(Chunk("fmt ", FormatBody(1, 2, 44100, 16)) + Chunk("data", "abc"))},
    };
    for (const Case& c : cases) {
        const Result result = Decode(c.Bytes);
        EXPECT_FALSE(result.Ok) << c.Name;
        EXPECT_FALSE(result.WhyNot.empty()) << c.Name;
        // A refused file must leave no samples behind.
        EXPECT_TRUE(result.Sound.Samples.empty()) << c.Name;
    }
}
