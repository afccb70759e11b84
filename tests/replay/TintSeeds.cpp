#include "TintSeeds.h"

#include "replay/ReplayBytes.h"
#include "replay/TintCoding.h"
#include "world/WorldGrids.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr std::uint8_t RawKind = 255;  // an exception's exact bits follow

std::size_t Cell(int x, int layer, int z)
{
    return (static_cast<std::size_t>(x) * WorldLayers + static_cast<std::size_t>(layer)) * WorldDepth +
           static_cast<std::size_t>(z);
}

std::vector<std::int32_t> Grid(const std::vector<std::pair<std::size_t, std::int32_t>>& solid)
{
    std::vector<std::int32_t> blocks(WorldCells, 0);
    for (const auto& [cell, block] : solid)
        blocks[cell] = block;
    return blocks;
}

// One exception as the layout writes it: the gap after the previous one, its
// kind, and for RawKind its bits.
struct Crafted {
    std::uint64_t Gap = 0;
    std::uint8_t Kind = 0;
    float Raw = 0.0f;
};

void PutSlot(ByteWriter& out, const std::array<float, 3>& base, const std::vector<Crafted>& exceptions,
             const std::vector<std::uint8_t>& hits)
{
    for (const float value : base)
        out.F32(value);
    out.Varint(exceptions.size());
    for (const Crafted& exception : exceptions) {
        out.Varint(exception.Gap);
        out.U8(exception.Kind);
        if (exception.Kind == RawKind)
            out.F32(exception.Raw);
    }
    out.Varint(hits.size());
    out.Raw(hits.data(), hits.size());
}

void PutEmptySlot(ByteWriter& out) { PutSlot(out, {0.0f, 0.0f, 0.0f}, {}, {}); }

// Slot 1 of a single cell (three channels) with these exceptions; slots 2
// and 3 empty.
TintSeed OneCell(std::string name, const std::vector<Crafted>& exceptions, std::string refusal,
                 std::array<float, 3> base = {0.4f, 0.3f, 0.2f})
{
    ByteWriter out;
    PutSlot(out, base, exceptions, {});
    PutEmptySlot(out);
    PutEmptySlot(out);
    return {std::move(name), Grid({{Cell(3, 0, 4), 1}}), out.Bytes, std::move(refusal)};
}

std::vector<Crafted> Kinds(std::uint8_t first, std::uint8_t second, std::uint8_t third)
{
    return {{0, first, 0.0f}, {0, second, 0.0f}, {0, third, 0.0f}};
}

// Slot 1 of eleven cells (33 channels): the first 31, which nothing before
// them predicts, as exceptions, and the last two predicted by `hits` (two
// bits each while the carries are unknown).
TintSeed Predicted(std::string name, const std::vector<std::uint8_t>& hits, std::string refusal)
{
    std::vector<Crafted> exceptions;
    for (int i = 0; i < 31; ++i)
        exceptions.push_back({0, static_cast<std::uint8_t>(i * 37 % 100), 0.0f});
    std::vector<std::pair<std::size_t, std::int32_t>> solid;
    for (int x = 0; x < 11; ++x)
        solid.push_back({Cell(x, 2, 40), 1});
    ByteWriter out;
    PutSlot(out, {0.5f, 0.45f, 0.35f}, exceptions, hits);
    PutEmptySlot(out);
    PutEmptySlot(out);
    return {std::move(name), Grid(solid), out.Bytes, std::move(refusal)};
}

// Cells of all three slots tinted as a map tints them (each channel its base
// plus a shade drawn from the C library's generator, walking x, then z, then
// the layer), with `odd` cells off the shades, as EncodeTints writes them.
TintSeed Drawn(std::string name, int odd)
{
    std::vector<std::pair<std::size_t, std::int32_t>> solid;
    for (int x = 0; x < 60; ++x)
        solid.push_back({Cell(x, 0, 10), 1});
    for (int x = 0; x < 25; ++x)
        solid.push_back({Cell(x, 3, 50), 2});
    // Slot 3 long enough for the carries to become known early on (a
    // channel then costs one bit).
    for (int x = 0; x < 100; ++x)
        for (int layer = 11; layer < 14; ++layer)
            solid.push_back({Cell(x, layer, 99), 3});
    const std::vector<std::int32_t> blocks = Grid(solid);

    // glibc's rand() sequence for seed 1, from a state of our own.
    random_data generator{};
    std::array<std::int32_t, 32> state{};  // 128 bytes: rand()'s own kind of generator
    initstate_r(1, reinterpret_cast<char*>(state.data()), sizeof state, &generator);
    const auto draw = [&generator] {
        std::int32_t value = 0;
        random_r(&generator, &value);
        return static_cast<int>(value % 100);
    };
    const std::array<std::array<float, 3>, 3> bases = {{{0.5f, 0.35f, 0.2f}, {0.3f, 0.6f, 0.25f}, {0.7f, 0.7f, 0.75f}}};
    std::vector<Tint> tints(WorldCells);
    for (std::int32_t slot = 1; slot <= 3; ++slot)
        for (int x = 0; x < WorldWidth; ++x)
            for (int z = 0; z < WorldDepth; ++z)
                for (int layer = 0; layer < WorldLayers; ++layer) {
                    const std::size_t cell = Cell(x, layer, z);
                    if (blocks[cell] != slot)
                        continue;
                    const auto& base = bases[static_cast<std::size_t>(slot - 1)];
                    tints[cell] = Tint{TintShade(base[0], draw()), TintShade(base[1], draw()), TintShade(base[2], draw())};
                }
    // A map's thousands of cells hold every shade; these few may not hold
    // shade 0, the base the coding looks for, so each slot's first cell
    // (an exception anyway) gets it.
    for (std::int32_t slot = 1; slot <= 3; ++slot)
        for (const auto& [cell, block] : solid)
            if (block == slot) {
                const auto& base = bases[static_cast<std::size_t>(slot - 1)];
                tints[cell] = Tint{base[0], base[1], base[2]};
                break;
            }
    // Odd cells: bits no shade has, a shade over another base, a negative zero.
    for (int i = 0; i < odd; ++i) {
        Tint& tint = tints[solid[static_cast<std::size_t>(i * 41 % static_cast<int>(solid.size()))].first];
        switch (i % 3) {
        case 0: tint.r = 0.123456f; break;
        case 1: tint.g = TintShade(0.9f, 7); break;
        default: tint.b = -0.0f; break;
        }
    }
    ByteWriter out;
    EncodeTints(blocks, tints, out);
    return {std::move(name), blocks, out.Bytes, ""};
}

}  // namespace

std::vector<TintSeed> TintCodingSeeds()
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<TintSeed> seeds;

    // Well-formed.
    {
        ByteWriter out;
        for (int slot = 0; slot < 3; ++slot)
            PutEmptySlot(out);
        seeds.push_back({"tints-no-solid-cell", Grid({}), out.Bytes, ""});
    }
    {
        // One cell in each slot, every channel an exception: the first and
        // the last shade, exact bits of an odd value, a denormal, -0.
        ByteWriter out;
        PutSlot(out, {0.4f, 0.3f, 0.2f}, {{0, 0, 0.0f}, {0, 99, 0.0f}, {0, RawKind, 0.123456f}}, {});
        PutSlot(out, {0.1f, 0.2f, 0.3f}, {{0, RawKind, -0.0f}, {0, 50, 0.0f}, {0, RawKind, 1.0e-40f}}, {});
        PutSlot(out, {1.0f, 0.0f, -1.0f}, Kinds(99, 0, 1), {});
        seeds.push_back({"tints-exceptions-at-the-bounds",
                         Grid({{Cell(0, 0, 0), 1}, {Cell(50, 7, 50), 2}, {Cell(99, 13, 99), 3}}), out.Bytes, ""});
    }
    seeds.push_back(Predicted("tints-two-predicted", {0x09}, ""));
    seeds.push_back(Drawn("tints-drawn-shades", 0));
    seeds.push_back(Drawn("tints-drawn-shades-odd-cells", 3));

    // One breach each.
    seeds.push_back(OneCell("tints-kind-100", Kinds(100, 0, 0), "a tint exception of kind 100"));
    seeds.push_back(OneCell("tints-kind-254", Kinds(0, 254, 0), "a tint exception of kind 254"));
    seeds.push_back(OneCell("tints-raw-nan", {{0, 0, 0.0f}, {0, RawKind, nan}, {0, 0, 0.0f}}, "a tint that is not finite"));
    seeds.push_back(OneCell("tints-raw-infinite", {{0, RawKind, -infinity}, {0, 0, 0.0f}, {0, 0, 0.0f}},
                            "a tint that is not finite"));
    seeds.push_back(OneCell("tints-base-infinite", Kinds(0, 0, 0), "a tint base that is not finite", {0.4f, infinity, 0.2f}));
    seeds.push_back(OneCell("tints-exception-beyond-the-slot", {{0, 0, 0.0f}, {0, 0, 0.0f}, {1, 0, 0.0f}},
                            "a tint exception beyond the slot's cells"));
    seeds.push_back(OneCell("tints-more-exceptions-than-channels",
                            {{0, 0, 0.0f}, {0, 0, 0.0f}, {0, 0, 0.0f}, {0, 0, 0.0f}}, "tint exceptions 4, more than 3"));
    seeds.push_back(OneCell("tints-channel-without-exception", {{0, 0, 0.0f}, {0, 0, 0.0f}}, "a tint without its exception"));
    seeds.push_back(Predicted("tints-hits-cut-short", {}, "tint hit bytes that end early"));
    seeds.push_back(Predicted("tints-hits-left-over", {0x09, 0x00}, "tint hit bytes left over"));
    seeds.push_back(Predicted("tints-hit-padding-set", {0x19}, "tint hit bytes left over"));
    {
        TintSeed cut = seeds[1];
        cut.Name = "tints-cut-inside-an-exception";
        // Slot 1's bases, count, two exceptions, the third's gap and kind,
        // then half its raw bits.
        cut.Bytes.resize(12 + 1 + 2 + 2 + 2 + 2);
        cut.Refusal = "ends inside a field";
        seeds.push_back(cut);
    }
    return seeds;
}
