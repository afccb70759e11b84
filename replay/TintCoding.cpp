#include "replay/TintCoding.h"

#include <cmath>
#include <string>

namespace {

constexpr double ShadeStep = static_cast<double>(0.0005f);  // as TintMaterial applies it
constexpr int Shades = 100;
constexpr std::uint8_t RawKind = 255;
constexpr std::size_t FirstLag = 3;    // the draws a draw is the sum of
constexpr std::size_t SecondLag = 31;
constexpr int NoShade = -1;

// The slot's cells in TintMaterial's walk: x, then z, then the layer.
std::vector<std::size_t> SlotCells(const std::vector<std::int32_t>& blocks, int slot)
{
    std::vector<std::size_t> cells;
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z)
            for (int layer = 0; layer < WorldLayers; ++layer) {
                const auto cell = static_cast<std::size_t>((x * WorldLayers + layer) * WorldDepth + z);
                if (blocks[cell] == slot)
                    cells.push_back(cell);
            }
    return cells;
}

float& Channel(Tint& tint, std::size_t channel)
{
    return channel == 0 ? tint.r : channel == 1 ? tint.g : tint.b;
}

float Channel(const Tint& tint, std::size_t channel)
{
    return channel == 0 ? tint.r : channel == 1 ? tint.g : tint.b;
}

// k when value is exactly shade k over base, else NoShade.
int ShadeOf(float base, float value)
{
    const double steps = (static_cast<double>(value) - static_cast<double>(base)) / ShadeStep;
    if (!(steps > -1.0 && steps < Shades))
        return NoShade;
    const long nearest = std::lround(steps);
    for (long k = nearest - 1; k <= nearest + 1; ++k)
        if (k >= 0 && k < Shades &&
            FloatBits(TintShade(base, static_cast<int>(k))) == FloatBits(value))
            return static_cast<int>(k);
    return NoShade;
}

// The four values a draw can take after these two, in symbol order; -1 when
// one of them is not a shade.
int Candidate(int lagged3, int lagged31, unsigned symbol)
{
    constexpr int Offsets[4] = {0, 1, 52, 53};  // + carry, - 2^31 mod 100 (48)
    return (lagged3 + lagged31 + Offsets[symbol]) % Shades;
}

bool Predictable(const std::vector<int>& shades, std::size_t position)
{
    return position >= SecondLag && shades[position - FirstLag] != NoShade &&
           shades[position - SecondLag] != NoShade;
}

int SymbolOf(const std::vector<int>& shades, std::size_t position)
{
    const int k = shades[position];
    if (k == NoShade || !Predictable(shades, position))
        return -1;
    for (unsigned symbol = 0; symbol < 4; ++symbol)
        if (Candidate(shades[position - FirstLag], shades[position - SecondLag], symbol) == k)
            return static_cast<int>(symbol);
    return -1;
}

void EncodeSlot(const std::vector<std::size_t>& cells, const std::vector<Tint>& tints, ByteWriter& out)
{
    const std::size_t channels = cells.size() * 3;
    // The base of each channel: its lowest finite value (0 when none is).
    float base[3] = {0.0f, 0.0f, 0.0f};
    for (std::size_t c = 0; c < 3; ++c) {
        bool found = false;
        for (const std::size_t cell : cells) {
            const float value = Channel(tints[cell], c);
            if (std::isfinite(value) && (!found || value < base[c])) {
                base[c] = value;
                found = true;
            }
        }
    }
    std::vector<int> shades(channels, NoShade);
    for (std::size_t position = 0; position < channels; ++position)
        shades[position] = ShadeOf(base[position % 3], Channel(tints[cells[position / 3]], position % 3));

    ByteWriter exceptions;
    ByteWriter hits;
    std::size_t exceptionCount = 0;
    std::size_t nextPosition = 0;  // the position after the last exception
    unsigned hitCount = 0;
    std::uint8_t hitByte = 0;
    for (std::size_t position = 0; position < channels; ++position) {
        const int symbol = SymbolOf(shades, position);
        if (symbol >= 0) {
            hitByte = static_cast<std::uint8_t>(hitByte | (symbol << (2 * (hitCount % 4))));
            if (++hitCount % 4 == 0) {
                hits.U8(hitByte);
                hitByte = 0;
            }
            continue;
        }
        exceptions.Varint(position - nextPosition);
        nextPosition = position + 1;
        ++exceptionCount;
        if (shades[position] != NoShade) {
            exceptions.U8(static_cast<std::uint8_t>(shades[position]));
        } else {
            exceptions.U8(RawKind);
            exceptions.F32(Channel(tints[cells[position / 3]], position % 3));
        }
    }
    if (hitCount % 4 != 0)
        hits.U8(hitByte);
    for (const float value : base)
        out.F32(value);
    out.Varint(exceptionCount);
    out.Raw(exceptions.Bytes.data(), exceptions.Bytes.size());
    out.Raw(hits.Bytes.data(), hits.Bytes.size());
}

// One exception as read: its position and its k (NoShade: raw bits).
struct Exception {
    std::size_t Position = 0;
    int Shade = NoShade;
    float Raw = 0.0f;
};

void DecodeSlot(const std::vector<std::size_t>& cells, ByteReader& in, std::vector<Tint>& tints)
{
    const std::size_t channels = cells.size() * 3;
    float base[3] = {0.0f, 0.0f, 0.0f};
    for (float& value : base) {
        value = in.F32();
        if (!std::isfinite(value))
            in.Fail("a tint base that is not finite");
    }
    // Each exception takes at least two bytes.
    const std::size_t count = in.Count(channels, "tint exceptions", 2);
    std::vector<Exception> exceptions(count);
    std::size_t nextPosition = 0;
    for (Exception& exception : exceptions) {
        const std::uint64_t gap = in.Count(channels - nextPosition, "a tint exception's gap");
        exception.Position = nextPosition + gap;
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
            return;
    }
    const std::size_t hitCount = channels - count;
    const std::uint8_t* hits = in.Take((hitCount * 2 + 7) / 8);
    if (!hits)
        return;
    if (hitCount % 4 != 0 && (hits[hitCount / 4] >> (2 * (hitCount % 4))) != 0) {
        in.Fail("stray bits after the last tint");
        return;
    }

    std::vector<int> shades(channels, NoShade);
    std::size_t nextException = 0;
    std::size_t hit = 0;
    for (std::size_t position = 0; position < channels; ++position) {
        float& value = Channel(tints[cells[position / 3]], position % 3);
        if (nextException < count && exceptions[nextException].Position == position) {
            const Exception& exception = exceptions[nextException++];
            shades[position] = exception.Shade;
            value = exception.Shade == NoShade ? exception.Raw : TintShade(base[position % 3], exception.Shade);
            continue;
        }
        if (!Predictable(shades, position)) {
            in.Fail("a tint without its exception");
            return;
        }
        const unsigned symbol = (hits[hit / 4] >> (2 * (hit % 4))) & 3u;
        ++hit;
        shades[position] = Candidate(shades[position - FirstLag], shades[position - SecondLag], symbol);
        value = TintShade(base[position % 3], shades[position]);
    }
}

}  // namespace

float TintShade(float base, int k)
{
    return static_cast<float>(base + k * ShadeStep);
}

void EncodeTints(const std::vector<std::int32_t>& blocks, const std::vector<Tint>& tints, ByteWriter& out)
{
    for (int slot = 1; slot <= 3; ++slot)
        EncodeSlot(SlotCells(blocks, slot), tints, out);
}

void DecodeTints(const std::vector<std::int32_t>& blocks, ByteReader& in, std::vector<Tint>& tints)
{
    tints.assign(WorldCells, Tint{0.0f, 0.0f, 0.0f});
    for (int slot = 1; slot <= 3 && in.Ok(); ++slot)
        DecodeSlot(SlotCells(blocks, slot), in, tints);
}
