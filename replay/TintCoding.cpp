#include "replay/TintCoding.h"

#include "replay/ReplayRecording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

namespace {

constexpr double ShadeStep = static_cast<double>(0.0005f);  // as TintMaterial applies it
constexpr int Shades = 100;
constexpr std::uint8_t RawKind = 255;
constexpr std::size_t FirstLag = 3;  // a draw is the sum of the draws this far back
constexpr std::size_t SecondLag = 31;
constexpr int NoShade = -1;
constexpr int WrapOffset = 52;  // - 2^31 modulo 100

// Each slot's cells in TintMaterial's walk: x, then z, then the layer.
using SlotCells = std::array<std::vector<std::size_t>, ReplayMaterials>;
SlotCells CellsBySlot(const std::vector<std::int32_t>& blocks)
{
    SlotCells slots;
    const std::int32_t* block = blocks.data();
    for (std::size_t x = 0; x < WorldWidth; ++x)
        for (std::size_t z = 0; z < WorldDepth; ++z) {
            std::size_t cell = x * WorldLayers * WorldDepth + z;
            for (std::size_t layer = 0; layer < WorldLayers; ++layer, cell += WorldDepth)
                if (block[cell] >= 1 && block[cell] <= ReplayMaterials)
                    slots[static_cast<std::size_t>(block[cell] - 1)].push_back(cell);
        }
    return slots;
}

float& Channel(Tint& tint, std::size_t channel)
{
    return channel == 0 ? tint.r : channel == 1 ? tint.g : tint.b;
}

float Channel(const Tint& tint, std::size_t channel)
{
    return channel == 0 ? tint.r : channel == 1 ? tint.g : tint.b;
}

// The hundred shades over one base, as bit patterns.
class ShadeTable {
public:
    explicit ShadeTable(float base) : Base(base)
    {
        for (int k = 0; k < Shades; ++k)
            Bits[static_cast<std::size_t>(k)] = FloatBits(TintShade(base, k));
    }

    // k when value is exactly shade k, else NoShade.
    int ShadeOf(float value) const
    {
        const double steps = (static_cast<double>(value) - static_cast<double>(Base)) / ShadeStep;
        if (!(steps > -1.0 && steps < Shades))
            return NoShade;
        const int nearest = static_cast<int>(steps + 0.5);
        for (int k = std::max(0, nearest - 1); k <= std::min(Shades - 1, nearest + 1); ++k)
            if (Bits[static_cast<std::size_t>(k)] == FloatBits(value))
                return k;
        return NoShade;
    }

    float Value(int k) const { return BitsFloat(Bits[static_cast<std::size_t>(k)]); }

private:
    float Base = 0.0f;
    std::array<std::uint32_t, Shades> Bits{};
};

// What the channels read so far tell about the next: the prediction of the
// C library's rand() (see TintCoding.h). A draw r_i = r_(i-3) + r_(i-31)
// modulo 2^32 gives the number r_i >> 1, so a channel's shade is the sum of
// the shades 3 and 31 channels before, plus the carry c (1 when the low bits
// of both r_(i-3) and r_(i-31) are 1), minus 48 when the sum wrapped (w).
// The low bits follow the same recurrence without carries (each is the xor
// of the two), so they are fixed by the 31 of the slot's first channels:
// every carry of 1 seen gives two linear equations on them, and once 31
// independent ones are known the carries are known too. Until then a
// predicted channel costs 2 bits (c and w), from then on 1 (w).
class CarryModel {
public:
    explicit CarryModel(std::size_t channels) : Masks(channels)
    {
        for (std::size_t i = 0; i < channels; ++i)
            Masks[i] = i < SecondLag ? 1u << i : Masks[i - FirstLag] ^ Masks[i - SecondLag];
    }

    unsigned SymbolBits() const { return Solved ? 1 : 2; }

    // The shade symbol stands for at `position`, given the shades 3 and 31
    // channels before.
    int Candidate(std::size_t position, int lagged3, int lagged31, unsigned symbol) const
    {
        const unsigned carry = Solved ? LowBit(position - FirstLag) & LowBit(position - SecondLag) : symbol & 1u;
        const unsigned wrap = Solved ? symbol : symbol >> 1;
        return (lagged3 + lagged31 + static_cast<int>(carry) + (wrap ? WrapOffset : 0)) % Shades;
    }

    // A predicted channel at `position` was read as `symbol`.
    void Observe(std::size_t position, unsigned symbol)
    {
        if (Solved || !(symbol & 1u))
            return;
        Learn(Masks[position - FirstLag]);
        Learn(Masks[position - SecondLag]);
    }

private:
    // The low bit of the draw at `position` (once solved).
    unsigned LowBit(std::size_t position) const
    {
        return static_cast<unsigned>(std::popcount(Masks[position] & Low)) & 1u;
    }

    // Adds "the low bits under mask xor to 1", kept in echelon form by the
    // highest bit of each row.
    void Learn(std::uint32_t mask)
    {
        unsigned value = 1;
        for (int bit = static_cast<int>(SecondLag) - 1; bit >= 0 && mask; --bit) {
            if (!(mask >> bit & 1u))
                continue;
            if (!Rows[static_cast<std::size_t>(bit)]) {
                Rows[static_cast<std::size_t>(bit)] = mask;
                Values[static_cast<std::size_t>(bit)] = value;
                if (++Rank == SecondLag)
                    Solve();
                return;
            }
            mask ^= Rows[static_cast<std::size_t>(bit)];
            value ^= Values[static_cast<std::size_t>(bit)];
        }
    }

    void Solve()
    {
        // Each row's lower bits are rows solved before it.
        for (std::size_t bit = 0; bit < SecondLag; ++bit) {
            const std::uint32_t others = Rows[bit] & ~(1u << bit);
            const unsigned value = Values[bit] ^ (static_cast<unsigned>(std::popcount(others & Low)) & 1u);
            Low |= value << bit;
        }
        Solved = true;
    }

    std::vector<std::uint32_t> Masks;  // which of the first 31 low bits a channel's low bit is the xor of
    std::array<std::uint32_t, SecondLag> Rows{};
    std::array<unsigned, SecondLag> Values{};
    std::size_t Rank = 0;
    bool Solved = false;
    std::uint32_t Low = 0;  // the first 31 low bits, once solved
};

bool Predictable(const std::vector<int>& shades, std::size_t position)
{
    return position >= SecondLag && shades[position - FirstLag] != NoShade &&
           shades[position - SecondLag] != NoShade;
}

// Appends bits lowest first.
class BitWriter {
public:
    void Put(unsigned value, unsigned bits)
    {
        Pending |= static_cast<std::uint64_t>(value) << Held;
        Held += bits;
        if (Held >= 32) {
            for (int i = 0; i < 4; ++i)
                Bytes.push_back(static_cast<std::uint8_t>(Pending >> (8 * i)));
            Pending >>= 32;
            Held -= 32;
        }
    }
    // The bytes, the last one padded with 0 bits.
    std::vector<std::uint8_t> Finish()
    {
        for (; Held > 0; Held = Held > 8 ? Held - 8 : 0, Pending >>= 8)
            Bytes.push_back(static_cast<std::uint8_t>(Pending));
        return Bytes;
    }

private:
    std::vector<std::uint8_t> Bytes;
    std::uint64_t Pending = 0;
    unsigned Held = 0;
};

class BitReader {
public:
    BitReader(const std::uint8_t* bytes, std::size_t size) : Bytes(bytes), Size(size) {}
    // False when the bits run out.
    bool Get(unsigned bits, unsigned& value)
    {
        value = 0;
        for (unsigned i = 0; i < bits; ++i, ++Count) {
            if (Count / 8 >= Size)
                return false;
            value |= static_cast<unsigned>(Bytes[Count / 8] >> (Count % 8) & 1u) << i;
        }
        return true;
    }
    // Every byte used, and the bits after the last one used 0.
    bool Finished() const
    {
        return (Count + 7) / 8 == Size && (Count % 8 == 0 || (Bytes[Size - 1] >> (Count % 8)) == 0);
    }

private:
    const std::uint8_t* Bytes = nullptr;
    std::size_t Size = 0;
    std::size_t Count = 0;
};

// The base of a channel: its lowest finite value, or, when few values are
// shades over that one, the next lowest (up to BaseTries of them): a few odd
// cells below the rest do not make every other one an exception. 0 when no
// value is finite.
float ChooseBase(const std::vector<std::size_t>& cells, const std::vector<Tint>& tints, std::size_t channel)
{
    constexpr int BaseTries = 4;
    float best = 0.0f;
    std::size_t bestShades = 0;
    float below = -INFINITY;  // the next try takes the lowest value above this
    for (int attempt = 0; attempt < BaseTries; ++attempt) {
        float lowest = INFINITY;
        for (const std::size_t cell : cells) {
            const float value = Channel(tints[cell], channel);
            if (value > below && value < lowest)
                lowest = value;
        }
        if (!std::isfinite(lowest))
            break;
        const ShadeTable table(lowest);
        std::size_t shades = 0;
        for (const std::size_t cell : cells)
            shades += table.ShadeOf(Channel(tints[cell], channel)) != NoShade;
        if (attempt == 0 || shades > bestShades) {
            best = lowest;
            bestShades = shades;
        }
        if (shades * 10 >= cells.size() * 9)
            break;
        below = lowest;
    }
    return best;
}

void EncodeSlot(const std::vector<std::size_t>& cells, const std::vector<Tint>& tints, ByteWriter& out)
{
    const std::size_t channels = cells.size() * 3;
    const float base[3] = {ChooseBase(cells, tints, 0), ChooseBase(cells, tints, 1), ChooseBase(cells, tints, 2)};
    const ShadeTable tables[3] = {ShadeTable(base[0]), ShadeTable(base[1]), ShadeTable(base[2])};
    std::vector<int> shades(channels, NoShade);
    for (std::size_t position = 0; position < channels; ++position)
        shades[position] = tables[position % 3].ShadeOf(Channel(tints[cells[position / 3]], position % 3));

    CarryModel model(channels);
    ByteWriter exceptions;
    BitWriter hits;
    std::size_t exceptionCount = 0;
    std::size_t nextPosition = 0;  // the position after the last exception
    for (std::size_t position = 0; position < channels; ++position) {
        const int k = shades[position];
        if (k != NoShade && Predictable(shades, position)) {
            const unsigned bits = model.SymbolBits();
            unsigned symbol = 0;
            while (symbol < (1u << bits) &&
                   model.Candidate(position, shades[position - FirstLag], shades[position - SecondLag], symbol) != k)
                ++symbol;
            if (symbol < (1u << bits)) {
                hits.Put(symbol, bits);
                model.Observe(position, symbol);
                continue;
            }
        }
        exceptions.Varint(position - nextPosition);
        nextPosition = position + 1;
        ++exceptionCount;
        if (k != NoShade) {
            exceptions.U8(static_cast<std::uint8_t>(k));
        } else {
            exceptions.U8(RawKind);
            exceptions.F32(Channel(tints[cells[position / 3]], position % 3));
        }
    }
    for (const float value : base)
        out.F32(value);
    out.Varint(exceptionCount);
    out.Raw(exceptions.Bytes.data(), exceptions.Bytes.size());
    const std::vector<std::uint8_t> hitBytes = hits.Finish();
    out.Varint(hitBytes.size());
    out.Raw(hitBytes.data(), hitBytes.size());
}

// One exception as read: its position and its shade (NoShade: raw bits).
struct Exception {
    std::size_t Position = 0;
    int Shade = NoShade;
    float Raw = 0.0f;
};

std::vector<Exception> ReadExceptions(std::size_t channels, ByteReader& in)
{
    // Each exception takes at least two bytes.
    std::vector<Exception> exceptions(in.Count(channels, "tint exceptions", 2));
    std::size_t nextPosition = 0;
    for (Exception& exception : exceptions) {
        exception.Position = nextPosition + in.Count(channels - nextPosition, "a tint exception's gap");
        if (in.Ok() && exception.Position >= channels)
            in.Fail("a tint exception beyond the slot's cells");
        nextPosition = exception.Position + 1;
        const std::uint8_t kind = in.U8();
        if (kind < Shades) {
            exception.Shade = kind;
        } else if (kind == RawKind) {
            exception.Raw = in.F32();
            if (!std::isfinite(exception.Raw))
                in.Fail("a tint that is not finite");
        } else {
            in.Fail("a tint exception of kind " + std::to_string(kind));
        }
        if (!in.Ok())
            return {};
    }
    return exceptions;
}

void DecodeSlot(const std::vector<std::size_t>& cells, ByteReader& in, std::vector<Tint>& tints)
{
    const std::size_t channels = cells.size() * 3;
    float base[3] = {0.0f, 0.0f, 0.0f};
    for (float& value : base) {
        value = in.F32();
        if (in.Ok() && !std::isfinite(value))
            in.Fail("a tint base that is not finite");
    }
    const std::vector<Exception> exceptions = ReadExceptions(channels, in);
    // Each byte of hits holds 4 channels at least.
    const std::size_t hitBytes = in.Count((channels - exceptions.size() + 3) / 4 + 1, "tint hit bytes");
    const std::uint8_t* hitData = in.Take(hitBytes);
    if (!in.Ok())
        return;
    const ShadeTable tables[3] = {ShadeTable(base[0]), ShadeTable(base[1]), ShadeTable(base[2])};
    BitReader hits(hitData, hitBytes);
    CarryModel model(channels);
    std::vector<int> shades(channels, NoShade);
    std::size_t nextException = 0;
    for (std::size_t position = 0; position < channels; ++position) {
        float& value = Channel(tints[cells[position / 3]], position % 3);
        if (nextException < exceptions.size() && exceptions[nextException].Position == position) {
            const Exception& exception = exceptions[nextException++];
            shades[position] = exception.Shade;
            value = exception.Shade == NoShade ? exception.Raw : tables[position % 3].Value(exception.Shade);
            continue;
        }
        unsigned symbol = 0;
        if (!Predictable(shades, position)) {
            in.Fail("a tint without its exception");
            return;
        }
        if (!hits.Get(model.SymbolBits(), symbol)) {
            in.Fail("tint hit bytes that end early");
            return;
        }
        shades[position] = model.Candidate(position, shades[position - FirstLag], shades[position - SecondLag], symbol);
        model.Observe(position, symbol);
        value = tables[position % 3].Value(shades[position]);
    }
    if (!hits.Finished())
        in.Fail("tint hit bytes left over");
}

}  // namespace

float TintShade(float base, int k)
{
    return static_cast<float>(base + k * ShadeStep);
}

void EncodeTints(const std::vector<std::int32_t>& blocks, const std::vector<Tint>& tints, ByteWriter& out)
{
    for (const std::vector<std::size_t>& cells : CellsBySlot(blocks))
        EncodeSlot(cells, tints, out);
}

void DecodeTints(const std::vector<std::int32_t>& blocks, ByteReader& in, std::vector<Tint>& tints)
{
    tints.assign(WorldCells, Tint{0.0f, 0.0f, 0.0f});
    for (const std::vector<std::size_t>& cells : CellsBySlot(blocks))
        if (in.Ok())
            DecodeSlot(cells, in, tints);
}
