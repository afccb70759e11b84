#include "replay/StateDigest.h"

#include "combat/Bot.h"
#include "combat/Bullet.h"
#include "combat/Player.h"
#include "replay/ReplayBytes.h"
#include "world/WorldGrids.h"

#include <cstring>

namespace {

constexpr std::uint64_t DigestSeed = 0x42726d6c6e645231ull;  // "Brmlnd", "R1"
constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ull;

class Digest {
public:
    void Word(std::uint64_t word)
    {
        State += word * P2;
        State = (State << 31) | (State >> 33);
        State *= P1;
        ++Words;
    }
    void Float(float value) { Word(FloatBits(value)); }
    void Int(std::int32_t value) { Word(static_cast<std::uint32_t>(value)); }

    std::uint64_t Value() const
    {
        std::uint64_t h = State ^ (Words * P3);
        h ^= h >> 33;
        h *= P2;
        h ^= h >> 29;
        h *= P3;
        h ^= h >> 32;
        return h;
    }

private:
    std::uint64_t State = DigestSeed;
    std::uint64_t Words = 0;
};

template <class Combatant>
void AddCommonFields(Digest& digest, const Combatant& c)
{
    for (const float value : {c.PosX, c.PosY, c.PosZ, c.PrevX, c.PrevY, c.PrevZ, c.BlastTimer, c.ShotTimer, c.Health})
        digest.Float(value);
}

// A grid's cells packed into words, `perWord` cells of `Cell` each, the
// lower-index cell in the low bits (a little-endian load does this).
template <class Cell>
void AddGrid(Digest& digest, const Cell* cells)
{
    constexpr std::size_t perWord = sizeof(std::uint64_t) / sizeof(Cell);
    static_assert(WorldCells % perWord == 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(WorldCells); i += perWord) {
        std::uint64_t word = 0;
        for (std::size_t j = 0; j < perWord; ++j) {
            std::uint64_t cell = 0;
            std::memcpy(&cell, &cells[i + j], sizeof(Cell));
            word |= cell << (8 * sizeof(Cell) * j);
        }
        digest.Word(word);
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
    Digest digest;
    digest.Word(CombatDigest(player, bot1, bot2, bot3, winTimer));
    digest.Word(BulletsDigest());
    return digest.Value();
}

std::uint64_t WorldDigest()
{
    Digest digest;
    const std::int32_t* blocks = GridCells(BlockGrid);
    AddGrid(digest, blocks);
    AddGrid(digest, GridCells(ExposureGrid));
    AddGrid(digest, GridCells(ShadowGrid));
    const Tint* tints = GridCells(TintGrid);
    for (int i = 0; i < WorldCells; ++i)
        if (blocks[i] != 0) {
            digest.Word(FloatBits(tints[i].r) | (static_cast<std::uint64_t>(FloatBits(tints[i].g)) << 32));
            digest.Float(tints[i].b);
        }
    return digest.Value();
}
