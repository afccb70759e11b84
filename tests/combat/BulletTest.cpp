/*
 * Tests for bullet flight on the combat fixture's shared world: where a bullet leaves the square
 * without a trace, what a terrain strike does, and how one frame's walk over the bullet list
 * behaves. StepBullets moves every bullet in list order but stops after the first one it removes,
 * so later bullets wait a frame and at most one strike happens per frame. StepBullet moves a
 * single bullet and returns false once that bullet is gone. Each strike requests Explosion1Sound
 * and refreshes the exposure and shadow maps.
 */
#include "CombatFixture.h"

#include "combat/Player.h"
#include "world/DerivedMaps.h"

#include <algorithm>
#include <vector>

class BulletTest : public CombatTest {};

struct BoundsCase {
    // Label for SCOPED_TRACE; x and z are the start position, and stays says whether the bullet
    // should still exist after one step.
    const char* name;
    float x;
    float z;
    bool stays;
};

TEST_F(BulletTest, LeavesTheSquareSilentlyOnlyBeyondZeroAndNinetyNine)
{
    EmptyWorld();
    const BoundsCase cases[] = {
        {"x = 99", 99.0f, 50.0f, true},
        {"z = 0", 50.0f, 0.0f, true},
        {"x = 0", 0.0f, 50.0f, true},
        {"z = 99", 50.0f, 99.0f, true},
        {"just above 99 in x", 99.001f, 50.0f, false},
        {"just below 0 in z", 50.0f, -0.001f, false},
        {"just below 0 in x", -0.001f, 50.0f, false},
        {"just above 99 in z", 50.0f, 99.001f, false},
        {"far outside after a long frame", 1e30f, -1e30f, false},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBullets();
        // Direction (0.6, 0.8) over 0.5 s moves the bullet by (6, 8), so bullets fly 20 units a
        // second. A bullet starting at x = 99 survives and ends at 105, so the bounds are judged
        // on the position before the move.
        FireBullet(c.x, 0.0f, c.z, 0.6f, 0.8f, 1);
        const std::vector<int> before = BlockSnapshot();
        StepBullets(0.5f);
        EXPECT_EQ(BulletList.size(), c.stays ? 1u : 0u);
        if (c.stays) {
            EXPECT_FLOAT_EQ(BulletList.front()->PosX, c.x + 6.0f);
            EXPECT_FLOAT_EQ(BulletList.front()->PosZ, c.z + 8.0f);
        }
        EXPECT_EQ(Explosion1Sound.PlayRequests(), 0);
        // The world is empty, so a bullet that leaves must not carve anything or be heard.
        EXPECT_TRUE(BlockSnapshot() == before) << "no crater";
    }
}

TEST_F(BulletTest, TerrainStrikeCarvesRefreshesTheMapsAndIsHeardOnce)
{
    std::fill_n(&BlockGrid[0][0][0], WorldCells, 1);
    UpdateExposure();
    UpdateShadows();
    // Before the strike, this cell lies deep inside solid ground, so it is not exposed.
    ASSERT_EQ(ExposureGrid[40][6][63], 0);
    FireBullet(40.7f, -6.5f, 60.2f, 1.0f, 0.0f, 0);
    StepBullets(0.1f);

    EXPECT_TRUE(BulletList.empty());
    EXPECT_EQ(Explosion1Sound.PlayRequests(), 1);
    // Centred on the bullet's cell (40, 6, 60): cells with d^2 <= 8 are gone.
    int emptied = 0;
    for (int x = 0; x < WorldWidth; ++x)
        for (int j = 0; j < WorldLayers; ++j)
            for (int z = 0; z < WorldDepth; ++z) {
                const int d2 = (x - 40) * (x - 40) + (j - 6) * (j - 6) + (z - 60) * (z - 60);
                EXPECT_EQ(BlockGrid[x][j][z], d2 <= 8 ? 0 : 1) << x << " " << j << " " << z;
                emptied += BlockGrid[x][j][z] == 0;
            }
    // The lattice points with d^2 <= 8 are 1 + 6 + 12 + 8 + 6 + 24 + 24 + 12 = 93, since no sum of
    // three squares equals 7.
    EXPECT_EQ(emptied, 93);
    // A cell three steps away along one axis has d^2 = 9, which is just past the limit.
    EXPECT_EQ(BlockGrid[43][6][60], 1) << "three steps along an axis stays";

    // The maps are those a full recompute gives for the new terrain.
    const std::vector<std::uint8_t> exposure(&ExposureGrid[0][0][0], &ExposureGrid[0][0][0] + WorldCells);
    const std::vector<std::uint8_t> shadow(&ShadowGrid[0][0][0], &ShadowGrid[0][0][0] + WorldCells);
    UpdateExposure();
    UpdateShadows();
    EXPECT_TRUE(exposure == std::vector<std::uint8_t>(&ExposureGrid[0][0][0], &ExposureGrid[0][0][0] + WorldCells));
    EXPECT_TRUE(shadow == std::vector<std::uint8_t>(&ShadowGrid[0][0][0], &ShadowGrid[0][0][0] + WorldCells));
    EXPECT_EQ(ExposureGrid[40][6][63], 1) << "the rim is exposed";

    // A cell far from the crater stays buried and unexposed.
    EXPECT_EQ(ExposureGrid[40][6][80], 0);
}

TEST_F(BulletTest, StrikeRequestsTheSoundEvenWithoutCarving)
{
    FlatWorld(0);
    FireBullet(10.0f, 0.0f, 10.0f, 1.0f, 0.0f, 3);
    StepBullets(0.1f);
    EXPECT_TRUE(BulletList.empty());
    EXPECT_EQ(Explosion1Sound.PlayRequests(), 1);
}

TEST_F(BulletTest, WalkEndsRightAfterTheFirstRemovedBullet)
{
    EmptyWorld();
    FireBullet(10.0f, 0.0f, 10.0f, 1.0f, 0.0f, 0);
    FireBullet(99.5f, 0.0f, 10.0f, 1.0f, 0.0f, 1);  // leaves the square
    FireBullet(30.0f, 0.0f, 30.0f, 0.0f, 1.0f, 2);
    // The first bullet moves from 10 to 20 in x. The second starts past 99 and is removed, which
    // ends the walk, so the third keeps z = 30 until the next step.
    StepBullets(0.5f);
    ASSERT_EQ(BulletList.size(), 2u);
    EXPECT_EQ(BulletList.front()->PosX, 20.0f) << "the first moves";
    EXPECT_EQ(BulletList.back()->PosZ, 30.0f) << "the third waits for the next frame";
    StepBullets(0.5f);
    EXPECT_EQ(BulletList.front()->PosX, 30.0f);
    EXPECT_EQ(BulletList.back()->PosZ, 40.0f);
}

TEST_F(BulletTest, StrikesOnlyOneCellPerFrame)
{
    FlatWorld(0);
    FireBullet(10.0f, 0.0f, 10.0f, 1.0f, 0.0f, 0);
    FireBullet(20.0f, 0.0f, 20.0f, 1.0f, 0.0f, 0);
    // Both bullets would strike the ground, but only the first is removed and heard in this frame.
    StepBullets(0.1f);
    EXPECT_EQ(BulletList.size(), 1u);
    EXPECT_EQ(Explosion1Sound.PlayRequests(), 1);
}

TEST_F(BulletTest, RemoveAndClearDestroyByIdentity)
{
    FireBullet(1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0);
    // The two bullets are equal in value, so only removal by pointer can leave exactly one behind.
    FireBullet(1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0);  // equal in value, another bullet
    RemoveBullet(BulletList.front());
    ASSERT_EQ(BulletList.size(), 1u);
    ClearBullets();
    EXPECT_TRUE(BulletList.empty());
}

// A shooter whose feet are on layer k fires in layer k - 2: it passes over
// ground one block higher and strikes ground two blocks higher.
TEST_F(BulletTest, FliesInTheLayerOfTheShootersSecondUnit)
{
    FlatWorld(6);  // feet at -5, bullets in layer 4
    SetColumn(55, 50, 5);  // one block higher
    SetColumn(58, 50, 4);  // two blocks higher
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMousePosition(600, 300);
    Player player(50.0f, 1.0f, 50.0f);
    player.Update(0.0f);
    // With the firing timer raised, the second zero-length update fires at the mouse position set
    // above.
    player.ShotTimer = 1.0f;
    player.Update(0.0f);
    ASSERT_EQ(BulletList.size(), 1u);
    Bullet& bullet = *BulletList.front();
    EXPECT_EQ(bullet.PosY, -4.0f);
    // Fly it along +x only, one unit per step, over both columns.
    bullet.DirX = 1.0f;
    bullet.DirZ = 0.0f;
    // At 20 units a second, each 0.05 s step moves the bullet exactly one unit in x.
    for (int step = 0; step < 7; ++step) {
        ASSERT_TRUE(StepBullet(bullet, 0.05f)) << "passed x = " << 50 + step;
    }
    EXPECT_FLOAT_EQ(bullet.PosX, 57.0f);
    StepBullet(bullet, 0.05f);  // x = 57, layer 4 empty
    EXPECT_FALSE(StepBullet(*BulletList.front(), 0.05f)) << "strikes at x = 58";
    EXPECT_EQ(Explosion1Sound.PlayRequests(), 1);
}

TEST_F(BulletTest, AShooterOnTheTopLayersFiresInLayerZero)
{
    FlatWorld(1);  // feet at 0, bullet made at 1
    FireBullet(50.0f, 1.0f, 50.0f, 1.0f, 0.0f, 0);
    // The bullet is made at height 1 and, after one step, sits at height 0, in layer 0.
    ASSERT_TRUE(StepBullet(*BulletList.front(), 0.05f));
    EXPECT_EQ(BulletList.front()->PosY, 0.0f);
    SetColumn(51, 50, 0);
    EXPECT_FALSE(StepBullet(*BulletList.front(), 0.05f));
}
