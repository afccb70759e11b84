#include "platform/PictureCheck.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

const unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t ReadBig32(const unsigned char* at)
{
    return (static_cast<std::uint32_t>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
}

// Bits a pixel takes for a colour type and bit depth; 0 when the pair is not
// one PNG allows.
unsigned BitsPerPixel(unsigned colourType, unsigned depth)
{
    const bool anyDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    const bool wideDepth = depth == 8 || depth == 16;
    switch (colourType) {
    case 0: return anyDepth ? depth : 0;                  // grey
    case 2: return wideDepth ? 3 * depth : 0;             // RGB
    case 3: return anyDepth && depth <= 8 ? depth : 0;    // palette
    case 4: return wideDepth ? 2 * depth : 0;             // grey and alpha
    case 6: return wideDepth ? 4 * depth : 0;             // RGBA
    default: return 0;
    }
}

// Bytes of filtered rows for a picture of w x h: each row its filter byte and
// its pixels.
std::uint64_t RowBytes(std::uint64_t width, std::uint64_t height, unsigned bits)
{
    if (width == 0 || height == 0)
        return 0;
    return height * (1 + (width * bits + 7) / 8);
}

// Bytes of the whole pixel data unpacked. Interlaced pictures are stored as
// seven smaller pictures, one per pass.
std::uint64_t RawBytes(std::uint32_t width, std::uint32_t height, unsigned bits, bool interlaced)
{
    if (!interlaced)
        return RowBytes(width, height, bits);
    // Adam7: first column and row, and steps across and down, of each pass.
    static const unsigned Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const auto& pass : Passes) {
        const std::uint64_t w = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const std::uint64_t h = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        total += RowBytes(w, h, bits);
    }
    return total;
}

// Inflates the pixel data chunk by chunk into a scratch buffer, counting what
// comes out, and stops as soon as it exceeds the limit.
class PixelDataCount {
public:
    explicit PixelDataCount(std::uint64_t limit) : Limit(limit) { Ready = inflateInit(&Stream) == Z_OK; }
    ~PixelDataCount() { inflateEnd(&Stream); }
    PixelDataCount(const PixelDataCount&) = delete;
    PixelDataCount& operator=(const PixelDataCount&) = delete;

    // Feeds one IDAT chunk's bytes; false once the data is broken or too long.
    bool Feed(const unsigned char* data, std::uint32_t length)
    {
        if (!Ready)
            return false;
        if (Ended)
            return true;  // bytes after the end of the stream are never read
        Stream.next_in = const_cast<Bytef*>(data);
        Stream.avail_in = length;
        // Each pass consumes input or fills output, or inflate reports an
        // error; the output is bounded by the limit, so the loop ends.
        while (Stream.avail_in > 0) {
            Stream.next_out = Scratch;
            Stream.avail_out = sizeof Scratch;
            const int result = inflate(&Stream, Z_NO_FLUSH);
            Produced += sizeof Scratch - Stream.avail_out;
            if (Produced > Limit)
                return false;
            if (result == Z_STREAM_END) {
                Ended = true;
                return true;
            }
            if (result != Z_OK)
                return false;
        }
        return true;
    }

    bool Ended = false;
    std::uint64_t Produced = 0;

private:
    z_stream Stream{};
    bool Ready = false;
    std::uint64_t Limit = 0;
    Bytef Scratch[16384] = {};
};

std::string SizeText(std::uint32_t width, std::uint32_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// The IHDR chunk, which must come first: the bytes of filtered rows the
// picture's pixel data must unpack to, or a reason to refuse it.
std::string ReadHeader(const unsigned char* file, std::size_t size, std::uint64_t& rawBytes)
{
    constexpr std::size_t HeaderEnd = sizeof PngSignature + 12 + 13;
    if (size < HeaderEnd || ReadBig32(file + 8) != 13 || std::memcmp(file + 12, "IHDR", 4) != 0)
        return "no IHDR chunk first";
    const unsigned char* data = file + 16;
    const std::uint32_t width = ReadBig32(data);
    const std::uint32_t height = ReadBig32(data + 4);
    const unsigned bits = BitsPerPixel(data[9], data[8]);
    const unsigned interlace = data[12];
    if (width == 0 || height == 0 || bits == 0 || data[10] != 0 || data[11] != 0 || interlace > 1)
        return "a broken IHDR chunk";
    if (width > MaxPictureSide || height > MaxPictureSide)
        return SizeText(width, height) + " pixels, more than the " +
               SizeText(MaxPictureSide, MaxPictureSide) + " the game can use";
    rawBytes = RawBytes(width, height, bits, interlace == 1);
    if (rawBytes > RawBytes(MaxPictureSide, MaxPictureSide, 32, false))
        return SizeText(width, height) + " pixels of " + std::to_string(bits) +
               " bits, more than a " + SizeText(MaxPictureSide, MaxPictureSide) + " RGBA picture holds";
    return {};
}

}  // namespace

std::string CheckPicture(const char* bytes, std::size_t size)
{
    const auto* file = reinterpret_cast<const unsigned char*>(bytes);
    if (size < sizeof PngSignature || std::memcmp(file, PngSignature, sizeof PngSignature) != 0)
        return "not a PNG picture";
    std::uint64_t rawBytes = 0;
    const std::string header = ReadHeader(file, size, rawBytes);
    if (!header.empty())
        return header;
    // The chunks after IHDR: a length, a type, the data and a CRC each.
    PixelDataCount pixels(rawBytes);
    bool anyPixels = false;
    std::size_t at = sizeof PngSignature + 12 + 13;
    while (at < size) {
        if (size - at < 12)
            return "cut off inside a chunk";
        const std::uint32_t length = ReadBig32(file + at);
        const unsigned char* type = file + at + 4;
        if (length > size - at - 12)
            return "a chunk runs past the end of the file";
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            anyPixels = true;
            if (!pixels.Feed(file + at + 8, length))
                return pixels.Produced > rawBytes ? "pixel data that unpacks to more than its rows hold"
                                                  : "broken pixel data";
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    if (!anyPixels || !pixels.Ended)
        return "pixel data cut off";
    return {};
}
