// The tint coding read on its own, from crafted bytes over small block grids
// (TintSeeds.h): every exception kind at and around the shade table's bounds,
// and the seeds, each decoded as it is labelled.
#include "TintSeeds.h"

#include "replay/ReplayBytes.h"
#include "replay/TintCoding.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Decoded {
    bool Ok = false;
    std::string Why;
    std::size_t Left = 0;  // bytes after the coding
    std::vector<Tint> Tints;
};

Decoded Decode(const std::vector<std::int32_t>& blocks, const std::vector<std::uint8_t>& bytes)
{
    ByteReader in(bytes.data(), bytes.size());
    Decoded decoded;
    DecodeTints(blocks, in, decoded.Tints);
    decoded.Ok = in.Ok();
    decoded.Why = in.Why();
    decoded.Left = in.Left();
    return decoded;
}

}  // namespace

// One cell of slot 1, its red channel an exception of each of the 256 kinds
// (green and blue shade 0): kinds 0 to 99 are shades of the base (the table
// holds 100), 255 is followed by exact bits, and every kind between is
// refused, the first one past the table among them.
TEST(TintCoding, AnExceptionKindPastTheShadeTableIsRefused)
{
    constexpr float Base = 0.4f;
    constexpr float Exact = 0.123456f;
    const std::size_t cell = 7 * WorldLayers * WorldDepth + 5 * WorldDepth + 9;  // x 7, layer 5, z 9
    std::vector<std::int32_t> blocks(WorldCells, 0);
    blocks[cell] = 1;
    for (int kind = 0; kind <= 255; ++kind) {
        ByteWriter out;
        for (int channel = 0; channel < 3; ++channel)
            out.F32(Base);
        out.Varint(3);
        out.Varint(0);
        out.U8(static_cast<std::uint8_t>(kind));
        if (kind == 255)
            out.F32(Exact);
        for (int channel = 1; channel < 3; ++channel) {
            out.Varint(0);
            out.U8(0);
        }
        out.Varint(0);  // no hits
        for (int slot = 2; slot <= 3; ++slot) {
            for (int channel = 0; channel < 3; ++channel)
                out.F32(0.0f);
            out.Varint(0);
            out.Varint(0);
        }
        const Decoded decoded = Decode(blocks, out.Bytes);
        if (kind < 100 || kind == 255) {
            ASSERT_TRUE(decoded.Ok) << "kind " << kind << ": " << decoded.Why;
            EXPECT_EQ(decoded.Left, 0u) << "kind " << kind;
            const float red = kind == 255 ? Exact : TintShade(Base, kind);
            EXPECT_EQ(FloatBits(decoded.Tints[cell].r), FloatBits(red)) << "kind " << kind;
            EXPECT_EQ(FloatBits(decoded.Tints[cell].g), FloatBits(Base)) << "kind " << kind;
        } else {
            EXPECT_FALSE(decoded.Ok) << "kind " << kind << " accepted";
            EXPECT_EQ(decoded.Why, "a tint exception of kind " + std::to_string(kind));
        }
    }
}

// The seeds the fuzz target starts from reach what they are made for: the
// well-formed ones decode with every byte taken (and the drawn ones, as
// EncodeTints wrote them, come back to the same bytes, mostly predicted:
// under a byte a channel), and each broken one is refused for its own
// breach.
TEST(TintCoding, EachSeedDecodesAsLabelled)
{
    const std::vector<TintSeed> seeds = TintCodingSeeds();
    ASSERT_FALSE(seeds.empty());
    for (const TintSeed& seed : seeds) {
        ASSERT_EQ(seed.Blocks.size(), static_cast<std::size_t>(WorldCells)) << seed.Name;
        const Decoded decoded = Decode(seed.Blocks, seed.Bytes);
        if (!seed.Refusal.empty()) {
            EXPECT_FALSE(decoded.Ok) << seed.Name << " accepted";
            EXPECT_NE(decoded.Why.find(seed.Refusal), std::string::npos) << seed.Name << ": " << decoded.Why;
            continue;
        }
        ASSERT_TRUE(decoded.Ok) << seed.Name << ": " << decoded.Why;
        EXPECT_EQ(decoded.Left, 0u) << seed.Name;
        if (seed.Name.find("drawn") == std::string::npos)
            continue;
        ByteWriter again;
        EncodeTints(seed.Blocks, decoded.Tints, again);
        EXPECT_EQ(again.Bytes, seed.Bytes) << seed.Name;
        std::size_t solid = 0;
        for (const std::int32_t block : seed.Blocks)
            solid += block != 0;
        EXPECT_LT(seed.Bytes.size(), solid * 3) << seed.Name << ": few channels predicted";
    }
}
