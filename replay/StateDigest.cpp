#include "replay/StateDigest.h"

#include "combat/Bot.h"
#include "combat/Bullet.h"
#include "combat/Player.h"
#include "replay/ReplayBytes.h"
#include "world/WorldGrids.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t DigestSeed = 0x42726d6c6e645231ull;  // "Brmlnd", "R1"
constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ull;

// Four lanes take the words in turn, so that a long run of words (the
// world's) is folded four at a time.
class Digest {
public:
    void Word(std::uint64_t word)
    {
        std::uint64_t& lane = Lanes[Words % 4];
        lane += word * P2;
        lane = Rotl(lane, 31) * P1;
        ++Words;
    }
    // Four words at once, when the count of words so far is a multiple of
    // four (the same as four calls of Word).
    void Quad(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2, std::uint64_t w3)
    {
        Lanes[0] = Rotl(Lanes[0] + w0 * P2, 31) * P1;
        Lanes[1] = Rotl(Lanes[1] + w1 * P2, 31) * P1;
        Lanes[2] = Rotl(Lanes[2] + w2 * P2, 31) * P1;
        Lanes[3] = Rotl(Lanes[3] + w3 * P2, 31) * P1;
        Words += 4;
    }
    void Float(float value) { Word(FloatBits(value)); }
    void Int(std::int32_t value) { Word(static_cast<std::uint32_t>(value)); }

    std::uint64_t Value() const
    {
        std::uint64_t h = Rotl(Lanes[0], 1) + Rotl(Lanes[1], 7) + Rotl(Lanes[2], 12) + Rotl(Lanes[3], 18);
        h ^= Words * P3;
        h ^= h >> 33;
        h *= P2;
        h ^= h >> 29;
        h *= P3;
        h ^= h >> 32;
        return h;
    }

private:
    static std::uint64_t Rotl(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

    std::uint64_t Lanes[4] = {DigestSeed, DigestSeed + P1, DigestSeed + P2, DigestSeed + P3};
    std::uint64_t Words = 0;
};

template <class Combatant>
void AddCommonFields(Digest& digest, const Combatant& c)
{
    for (const float value : {c.PosX, c.PosY, c.PosZ, c.PrevX, c.PrevY, c.PrevZ, c.BlastTimer, c.ShotTimer, c.Health})
        digest.Float(value);
}

// A grid's cells packed into words, the lower-index cell in the low bits:
// what a little-endian load of eight bytes gives.
static_assert(std::endian::native == std::endian::little);
template <class Cell>
void AddGrid(Digest& digest, const Cell* cells)
{
    constexpr std::size_t bytes = static_cast<std::size_t>(WorldCells) * sizeof(Cell);
    static_assert(bytes % sizeof(std::uint64_t) == 0);
    static_assert(bytes % (4 * sizeof(std::uint64_t)) == 0);
    const auto* data = reinterpret_cast<const unsigned char*>(cells);
    for (std::size_t at = 0; at < bytes; at += 4 * sizeof(std::uint64_t)) {
        std::uint64_t words[4] = {};
        std::memcpy(words, data + at, sizeof words);
        digest.Quad(words[0], words[1], words[2], words[3]);
    }
}

}  // namespace

std::uint64_t CombatDigest(const Player& player, const Bot& bot1, const Bot& bot2, const Bot& bot3,
                           float winTimer)
{
    Digest digest;
    AddCommonFields(digest, player);
    for (const Bot* bot : {&bot1, &bot2, &bot3}) {
        AddCommonFields(digest, *bot);
        digest.Int(bot->Number);
    }
    digest.Float(winTimer);
    return digest.Value();
}

std::uint64_t BulletsDigest()
{
    Digest digest;
    digest.Word(BulletList.size());
    for (const Bullet* bullet : BulletList) {
        for (const float value : {bullet->PosX, bullet->PosY, bullet->PosZ, bullet->DirX, bullet->DirZ})
            digest.Float(value);
        digest.Int(bullet->Owner);
    }
    return digest.Value();
}

std::uint64_t FrameStateDigest(const Player& player, const Bot& bot1, const Bot& bot2, const Bot& bot3,
                               float winTimer)
{
    return (CombatDigest(player, bot1, bot2, bot3, winTimer) & 0xffffffff00000000ull) | (BulletsDigest() >> 32);
}

std::uint64_t WorldDigest()
{
    Digest digest;
    const std::int32_t* blocks = GridCells(BlockGrid);
    // Every part below is a multiple of four words long.
    AddGrid(digest, blocks);
    AddGrid(digest, GridCells(ExposureGrid));
    AddGrid(digest, GridCells(ShadowGrid));
    // Without a branch: an empty cell's words are masked to 0.
    const Tint* tints = GridCells(TintGrid);
    const auto rg = [&](int i) {
        const std::uint64_t solid = blocks[i] != 0 ? ~std::uint64_t{0} : 0;
        return (FloatBits(tints[i].r) | (static_cast<std::uint64_t>(FloatBits(tints[i].g)) << 32)) & solid;
    };
    const auto b = [&](int i) { return blocks[i] != 0 ? FloatBits(tints[i].b) : std::uint64_t{0}; };
    static_assert(WorldCells % 2 == 0);
    for (int i = 0; i < WorldCells; i += 2)
        digest.Quad(rg(i), b(i), rg(i + 1), b(i + 1));
    return digest.Value();
}
