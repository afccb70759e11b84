// The state digests: every field the simulation carries counts, by its exact
// bits and in its place; what plays no part in a match (tints of empty
// cells) does not; and the function itself stays what recordings were made
// with.
#include "combat/Bot.h"
#include "combat/Bullet.h"
#include "combat/Player.h"
#include "replay/StateDigest.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Combatants {
    Player ThePlayer{50.0f, -2.0f, 50.0f};
    Bot Bot1{90.0f, -2.0f, 50.0f, 1};
    Bot Bot2{10.0f, -3.0f, 50.0f, 2};
    Bot Bot3{50.0f, -4.0f, 90.0f, 3};
    float WinTimer = 0.0f;

    std::uint64_t Digest() const { return CombatDigest(ThePlayer, Bot1, Bot2, Bot3, WinTimer); }
};

// Every float field of a combatant, by name.
template <class Combatant>
std::vector<std::pair<std::string, float*>> FloatFields(Combatant& c, const std::string& who)
{
    return {{who + ".PosX", &c.PosX},   {who + ".PosY", &c.PosY},   {who + ".PosZ", &c.PosZ},
            {who + ".PrevX", &c.PrevX}, {who + ".PrevY", &c.PrevY}, {who + ".PrevZ", &c.PrevZ},
            {who + ".BlastTimer", &c.BlastTimer}, {who + ".ShotTimer", &c.ShotTimer}, {who + ".Health", &c.Health}};
}

float NextFloat(float value) { return std::nextafter(value, INFINITY); }

class StateDigestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AllocateWorldGrids();
        ClearBullets();
    }
    void TearDown() override
    {
        ClearBullets();
        ResetWorldGrids();
    }
};

}  // namespace

// One ulp in any field, a bot's number, or the sign of a zero changes the
// digest; putting the value back gives the digest back.
TEST_F(StateDigestTest, CombatDigestCountsEveryFieldByItsBits)
{
    Combatants c;
    const std::uint64_t before = c.Digest();
    EXPECT_EQ(Combatants().Digest(), before);
    std::vector<std::pair<std::string, float*>> fields = FloatFields(c.ThePlayer, "player");
    for (auto* bot : {&c.Bot1, &c.Bot2, &c.Bot3}) {
        const auto more = FloatFields(*bot, "bot" + std::to_string(bot->Number));
        fields.insert(fields.end(), more.begin(), more.end());
    }
    fields.push_back({"win timer", &c.WinTimer});
    for (const auto& [name, field] : fields) {
        const float kept = *field;
        *field = NextFloat(kept);
        EXPECT_NE(c.Digest(), before) << name;
        if (kept == 0.0f) {
            *field = -kept;  // the same value, the other sign
            EXPECT_NE(c.Digest(), before) << name << " as -0";
        }
        *field = kept;
    }
    EXPECT_EQ(c.Digest(), before);
    c.Bot2.Number = 4;
    EXPECT_NE(c.Digest(), before) << "a bot's number";
    c.Bot2.Number = 2;
    // Each bot in its place: two bots swapped differ.
    EXPECT_NE(CombatDigest(c.ThePlayer, c.Bot2, c.Bot1, c.Bot3, c.WinTimer), before);
}

TEST_F(StateDigestTest, BulletsDigestCountsEveryBulletInItsOrder)
{
    const std::uint64_t none = BulletsDigest();
    FireBullet(1.0f, 0.0f, 2.0f, 0.6f, 0.8f, 0);
    FireBullet(5.0f, -1.0f, 6.0f, -1.0f, 0.0f, 3);
    const std::uint64_t two = BulletsDigest();
    EXPECT_NE(two, none);
    for (Bullet* bullet : BulletList) {
        for (float* field : {&bullet->PosX, &bullet->PosY, &bullet->PosZ, &bullet->DirX, &bullet->DirZ}) {
            const float kept = *field;
            *field = NextFloat(kept);
            EXPECT_NE(BulletsDigest(), two);
            *field = kept;
        }
        bullet->Owner ^= 1;
        EXPECT_NE(BulletsDigest(), two) << "owner";
        bullet->Owner ^= 1;
    }
    EXPECT_EQ(BulletsDigest(), two);
    BulletList.reverse();
    EXPECT_NE(BulletsDigest(), two) << "order";
    BulletList.reverse();
    FireBullet(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);  // a bullet of zeros still counts
    EXPECT_NE(BulletsDigest(), two);
}

// Any cell of the block, exposure and shadow grids and the tint of a solid
// cell change the world digest; the tint of an empty cell does not.
TEST_F(StateDigestTest, WorldDigestCountsTheGridsAndTheTintsOfSolidCells)
{
    BlockGrid[3][4][5] = 0;
    const std::uint64_t before = WorldDigest();
    struct Change {
        const char* Name;
        std::function<void()> Make;
        std::function<void()> Undo;
        bool Counts;
    } changes[] = {
        {"a block", [] { BlockGrid[99][13][99] = 2; }, [] { BlockGrid[99][13][99] = 1; }, true},
        {"the first block", [] { BlockGrid[0][0][0] = 3; }, [] { BlockGrid[0][0][0] = 1; }, true},
        {"an exposure flag", [] { ExposureGrid[40][7][1] = 0; }, [] { ExposureGrid[40][7][1] = 1; }, true},
        {"a shadow flag", [] { ShadowGrid[0][13][99] = 1; }, [] { ShadowGrid[0][13][99] = 0; }, true},
        {"a solid cell's red", [] { TintGrid[1][2][3].r = 0.5f; }, [] { TintGrid[1][2][3].r = 1.0f; }, true},
        {"a solid cell's green", [] { TintGrid[99][0][0].g = -1.0f; }, [] { TintGrid[99][0][0].g = 1.0f; }, true},
        {"a solid cell's blue", [] { TintGrid[50][13][7].b = NextFloat(1.0f); }, [] { TintGrid[50][13][7].b = 1.0f; }, true},
        {"an empty cell's tint", [] { TintGrid[3][4][5] = Tint{0.1f, 0.2f, 0.3f}; }, [] { TintGrid[3][4][5] = Tint{1.0f, 1.0f, 1.0f}; }, false},
    };
    for (const Change& change : changes) {
        change.Make();
        EXPECT_EQ(WorldDigest() != before, change.Counts) << change.Name;
        change.Undo();
        EXPECT_EQ(WorldDigest(), before) << change.Name;
    }
}

// Recordings keep digests made by the game that wrote them: the function is
// pinned by its values on a fixed state. A change to it (order, constants,
// packing) must come with a new replay format version.
TEST_F(StateDigestTest, DigestsOfAFixedStateStayAsRecorded)
{
    Combatants c;
    c.WinTimer = 0.25f;
    FireBullet(1.0f, 0.0f, 2.0f, 0.6f, 0.8f, 2);
    for (int i = 0; i < WorldCells; ++i)
        GridCells(BlockGrid)[i] = i % 4;
    GridCells(TintGrid)[77] = Tint{0.61f, 0.35f, 0.24f};
    EXPECT_EQ(c.Digest(), 0x7482d7d85ea086e6ull);
    EXPECT_EQ(BulletsDigest(), 0xf0c69fe249f95a43ull);
    EXPECT_EQ(FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer), 0x7482d7d8f0c69fe2ull);
    EXPECT_EQ(WorldDigest(), 0x227af7ca0e3fd756ull);
}
