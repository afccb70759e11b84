/*
 * Writes and reads the replay's basic fields: little-endian fixed-width integers, floats as their
 * bit patterns, varints of seven bits a byte with the low bits first, zigzag varints for signed
 * values, and length-prefixed strings. ByteWriter appends to its Bytes vector. ByteReader walks a
 * span with a position and a sticky Problem, so after the first failure every read returns 0,
 * empty or null and moves nothing, and a caller may check Ok once after several reads.
 */
#include "replay/ReplayBytes.h"

#include <algorithm>
#include <cstring>

void ByteWriter::U16(std::uint16_t value)
{
    U8(static_cast<std::uint8_t>(value));
    U8(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::U32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        U8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::U64(std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        U8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::F32(float value) { U32(FloatBits(value)); }

// Seven bits at a time, low first, with bit 7 set on every byte but the last; e.g. 300 writes 0xAC
// 0x02, and any uint64 takes at most ten bytes.
void ByteWriter::Varint(std::uint64_t value)
{
    while (value >= 0x80) {
        U8(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    U8(static_cast<std::uint8_t>(value));
}

void ByteWriter::Zigzag(std::int64_t value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    // Doubles the value and flips every bit of a negative one, so 0, -1, 1, -2 become 0, 1, 2, 3
    // and small changes of either sign stay one byte.
    Varint((bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

void ByteWriter::Raw(const std::uint8_t* data, std::size_t size)
{
    Bytes.insert(Bytes.end(), data, data + size);
}

void ByteWriter::String(const std::string& text)
{
    Varint(text.size());
    Raw(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void ByteReader::Fail(const std::string& reason)
{
    if (Problem.empty())
        Problem = reason;
}

bool ByteReader::Has(std::size_t size)
{
    if (!Ok())
        return false;
    // Written as Size - At so that At + size cannot wrap for a huge size.
    if (Size - At < size) {
        Fail("ends inside a field");
        return false;
    }
    return true;
}

std::uint8_t ByteReader::U8()
{
    if (!Has(1))
        return 0;
    return Data[At++];
}

std::uint16_t ByteReader::U16()
{
    if (!Has(2))
        return 0;
    const auto value = static_cast<std::uint16_t>(Data[At] | (Data[At + 1] << 8));
    At += 2;
    return value;
}

std::uint32_t ByteReader::U32()
{
    if (!Has(4))
        return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | Data[At + static_cast<std::size_t>(i)];
    At += 4;
    return value;
}

std::uint64_t ByteReader::U64()
{
    if (!Has(8))
        return 0;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | Data[At + static_cast<std::size_t>(i)];
    At += 8;
    return value;
}

float ByteReader::F32() { return BitsFloat(U32()); }

std::uint64_t ByteReader::Varint()
{
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (!Has(1))
            return 0;
        const std::uint8_t byte = Data[At++];
        // The tenth byte holds the top bit only.
        if (shift == 63 && byte > 1) {
            Fail("a varint beyond 64 bits");
            return 0;
        }
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
    }
    Fail("a varint beyond 64 bits");
    return 0;
}

std::int64_t ByteReader::Zigzag()
{
    const std::uint64_t bits = Varint();
    // ~(bits & 1) + 1 is 0 or all ones, undoing ByteWriter::Zigzag; e.g. 3 gives 1 ^ ~0 = -2.
    return static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
}

std::uint64_t ByteReader::Count(std::uint64_t max, const char* what, std::size_t bytesEach)
{
    const std::uint64_t value = Varint();
    // With bytesEach set, a count is also capped by the bytes left; e.g. 10 bytes left at 2 each
    // allows at most 5, whatever max says.
    if (bytesEach > 0)
        max = std::min<std::uint64_t>(max, Left() / bytesEach);
    if (Ok() && value > max) {
        Fail(std::string(what) + " " + std::to_string(value) + ", more than " + std::to_string(max));
        return 0;
    }
    return value;
}

std::string ByteReader::String(std::size_t maxLength, const char* what)
{
    const std::size_t length = Count(maxLength, what);
    const std::uint8_t* bytes = Take(length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

// Returns a pointer into the reader's span, not a copy.
const std::uint8_t* ByteReader::Take(std::size_t size)
{
    if (!Has(size))
        return nullptr;
    const std::uint8_t* start = Data + At;
    At += size;
    return start;
}
