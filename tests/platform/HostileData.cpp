/*
 * Builds hostile test inputs: PNG files assembled byte by byte (big-endian words, chunks with a
 * zlib CRC, zero pixel data deflated to any claimed size), plus a FIFO and a sparse file made with
 * POSIX calls. MakePng works out the raw size from PngRawBytes unless it is given one, so a small
 * file can claim gigabytes. The POSIX helpers throw std::runtime_error when the call fails.
 */
#include "HostileData.h"

#include "support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// Most significant byte first, as PNG stores every integer: 0x00000011 gives the bytes 00 00 00
// 11.
void PutBig32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts only the data, while the CRC covers the four type bytes and the data. `type`
// must supply at least four characters.
std::string PngChunk(const char* type, const std::string& data)
{
    std::string chunk;
    PutBig32(chunk, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    PutBig32(chunk, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return chunk;
}

// Samples per pixel for PNG colour types 2, 4 and 6 (truecolour, grey with alpha, RGBA). Grey (0)
// and palette (3) take the default of one sample.
unsigned Channels(unsigned colourType)
{
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Each row is one filter byte plus its packed bits rounded up to whole bytes. For 16 x 16 RGBA at
// depth 8 that is 16 * (1 + (16 * 32 + 7) / 8) = 1040. An empty width or height has no rows, so it
// has no filter bytes either.
std::uint64_t Rows(std::uint64_t width, std::uint64_t height, unsigned bits)
{
    return width == 0 || height == 0 ? 0 : height * (1 + (width * bits + 7) / 8);
}

// `size` zero bytes, deflated a megabyte at a time.
std::string DeflatedZeros(std::uint64_t size)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const std::vector<Bytef> zeros(1 << 20, 0);
    std::vector<Bytef> out(1 << 16);
    std::string result;
    std::uint64_t left = size;
    int flush = Z_NO_FLUSH;
    // Input goes in megabyte pieces, so a claim of gigabytes never allocates that much. Z_FINISH
    // goes with the last piece. A size of 0 makes a single finishing call with no input, which
    // still yields a complete stream.
    do {
        const std::uint64_t piece = std::min<std::uint64_t>(left, zeros.size());
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(piece);
        // The output is drained 64 KiB at a time until deflate leaves space unused, meaning it has
        // nothing more pending for this piece.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            result.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return result;
}

}  // namespace

std::uint64_t PngRawBytes(const PngLayout& layout)
{
    const unsigned bits = layout.Depth * Channels(layout.ColourType);
    if (!layout.Interlaced)
        return Rows(layout.Width, layout.Height, bits);
    // One row per interlace pass, holding start column, start row, column step and row step.
    static const unsigned Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const auto& p : Passes) {
        // Columns in a pass are ceil((Width - start) / step), or 0 when the picture ends before
        // the start. For example, Width 17 in the pass starting at 4 with step 8 gives (17 - 4 +
        // 7) / 8 = 2.
        const std::uint64_t w = layout.Width > p[0] ? (layout.Width - p[0] + p[2] - 1) / p[2] : 0;
        const std::uint64_t h = layout.Height > p[1] ? (layout.Height - p[1] + p[3] - 1) / p[3] : 0;
        total += Rows(w, h, bits);
    }
    return total;
}

std::string MakePng(const PngLayout& layout, std::uint64_t rawBytes, std::size_t cutBytes)
{
    std::string header;
    PutBig32(header, layout.Width);
    PutBig32(header, layout.Height);
    header += static_cast<char>(layout.Depth);
    header += static_cast<char>(layout.ColourType);
    header += '\0';  // deflate
    header += '\0';  // adaptive filtering
    header += static_cast<char>(layout.Interlaced ? 1 : 0);
    std::string png = "\x89PNG\r\n\x1a\n";
    png += PngChunk("IHDR", header);
    if (layout.ColourType == 3)
        png += PngChunk("PLTE", std::string("\x10\x20\x30", 3));
    const std::string pixels = DeflatedZeros(rawBytes != 0 ? rawBytes : PngRawBytes(layout));
    // A cut longer than the data leaves an IDAT chunk with no data.
    png += PngChunk("IDAT", pixels.substr(0, pixels.size() - std::min(cutBytes, pixels.size())));
    png += PngChunk("IEND", "");
    return png;
}

void MakeFifo(const std::filesystem::path& path)
{
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("cannot make the FIFO " + path.string());
}

void MakeSparseFile(const std::filesystem::path& path, std::uint64_t size)
{
    // Creating the file empty first lets truncate extend it to `size` without writing any bytes.
    WriteBytes(path, "");
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0)
        throw std::runtime_error("cannot size " + path.string());
}
