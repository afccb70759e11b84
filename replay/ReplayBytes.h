// The byte-level pieces of the replay format: little-endian integers and
// floats, unsigned and zigzag varints, appended to a buffer or read from a
// bounded span. Owned by the replay library; the network's messages
// (net/NetMessages.h) are written and read with them too.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends to a byte buffer.
class ByteWriter {
public:
    void U8(std::uint8_t value) { Bytes.push_back(value); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void U64(std::uint64_t value);
    void F32(float value);  // the exact bit pattern
    // 7 bits a byte, lowest first; the top bit says another byte follows.
    void Varint(std::uint64_t value);
    // Signed values as varints: 0, -1, 1, -2, 2 ... become 0, 1, 2, 3, 4 ...
    void Zigzag(std::int64_t value);
    void Raw(const std::uint8_t* data, std::size_t size);
    void String(const std::string& text);  // varint length, then the bytes

    std::vector<std::uint8_t> Bytes;
};

// Reads from a span it never leaves. A read past the end, or a varint that is
// too long or too large for its type, fails: the reader keeps the first
// failure's reason (Problem) and every later read gives 0.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::uint64_t U64();
    float F32();
    std::uint64_t Varint();
    std::int64_t Zigzag();
    // A varint that must lie in 0..max, and, when each of the things it counts
    // takes at least bytesEach bytes, in what the bytes after it can hold;
    // beyond that the read fails naming `what`.
    std::uint64_t Count(std::uint64_t max, const char* what, std::size_t bytesEach = 0);
    // A string of at most maxLength bytes.
    std::string String(std::size_t maxLength, const char* what);
    // `size` bytes in place (nullptr when the span holds fewer).
    const std::uint8_t* Take(std::size_t size);

    // Marks the read failed with this reason, unless it failed already.
    void Fail(const std::string& reason);

    bool Ok() const { return Problem.empty(); }
    std::size_t Left() const { return Ok() ? Size - At : 0; }
    std::size_t Position() const { return At; }
    const std::string& Why() const { return Problem; }

private:
    bool Has(std::size_t size);

    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t At = 0;
    std::string Problem;
};

// The bit pattern of a float and back.
inline std::uint32_t FloatBits(float value) { return std::bit_cast<std::uint32_t>(value); }
inline float BitsFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }
