/*
 * Checks the heading maths of the combat code against worked values. HeadingDegrees turns an x, z
 * offset into degrees in single precision with 3.14 for pi, HeadingRadians converts back, and
 * PlanarDistance measures over x and z only. The PlayerShot cases hold the left button, call
 * Player::Update and read the direction of the one bullet it fires, to show how pointer positions
 * map onto world axes.
 */
#include "CombatFixture.h"

#include "combat/Heading.h"
#include "combat/Player.h"

#include <cmath>

namespace {

struct HeadingCase {
    const char* name;
    float dx;
    float dz;
    float degrees;  // 180 / 3.14 per radian of atan(dx / dz), minus 180 for dz >= 0
};

// The unit direction of a heading in degrees.
void Direction(float degrees, float& x, float& z)
{
    // Sine gives x and cosine gives z, so heading 0 points along +z.
    const float radians = HeadingRadians(degrees);
    x = std::sin(radians);
    z = std::cos(radians);
}

}  // namespace

TEST(HeadingDegrees, FollowsTheQuadrants)
{
    // Worked case: for +x +z, atan(1) is 0.785398, times 180 / 3.14 gives 45.02293, and dz >= 0
    // subtracts 180 to give -134.97707; for dz = 0 and +x, atan of an infinite ratio gives
    // 90.04586, minus 180.
    const HeadingCase cases[] = {
        {"+x +z", 1.0f, 1.0f, -134.97707f},
        {"+x -z", 1.0f, -1.0f, -45.02293f},
        {"-x -z", -1.0f, -1.0f, 45.02293f},
        {"-x +z", -1.0f, 1.0f, -225.02293f},
        {"straight +z", 0.0f, 5.0f, -180.0f},
        {"straight -z", 0.0f, -5.0f, 0.0f},
        {"dz = 0, +x", 3.0f, 0.0f, -89.95414f},
        {"dz = 0, -x", -3.0f, 0.0f, -270.04586f},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float heading = HeadingDegrees(c.dx, c.dz);
        EXPECT_NEAR(heading, c.degrees, 1e-3f);
        // The heading points away from the offset, the heading + 180 towards
        // it, to within the angle by which 3.14 misses pi.
        float x = 0.0f;
        float z = 0.0f;
        const float length = std::hypot(c.dx, c.dz);
        Direction(heading, x, z);
        // A dot product of -1 between the unit heading and the normalised offset means the two
        // point in opposite directions.
        EXPECT_NEAR(x * c.dx / length + z * c.dz / length, -1.0f, 1e-4f);
        Direction(heading + 180.0f, x, z);
        EXPECT_NEAR(x * c.dx / length + z * c.dz / length, 1.0f, 1e-4f);
    }
}

TEST(HeadingDegrees, IsSinglePrecisionWithPiAs314)
{
    // atan(1) as a float, times 180 / 3.14, rounded once to a float.
    const float expected = static_cast<float>(std::atan(1.0f) * 57.324840764331206);
    // With dz < 0 nothing is subtracted, so the result is the product alone and must match it bit
    // for bit.
    EXPECT_EQ(HeadingDegrees(-2.0f, -2.0f), expected);
    EXPECT_EQ(HeadingRadians(180.0f), 3.14f);
}

TEST(PlanarDistance, IgnoresHeight)
{
    // The arguments are x and z of one point, then x and z of the other; from (90, 50) to (50, 90)
    // is 40 on each axis, 40 times the square root of 2.
    EXPECT_EQ(PlanarDistance(0.0f, 0.0f, 3.0f, 4.0f), 5.0f);
    EXPECT_EQ(PlanarDistance(10.0f, 50.0f, 50.0f, 50.0f), 40.0f);
    EXPECT_NEAR(PlanarDistance(90.0f, 50.0f, 50.0f, 90.0f), 56.5685f, 1e-3f);
}

// The player's shot flies along the screen direction from the window centre
// to the pointer: screen right is +x -z, screen up is -x -z.
struct ShotCase {
    const char* name;
    int mouseX;
    int mouseY;
    float dirX;
    float dirZ;
};

class PlayerShot : public CombatTest {};

TEST_F(PlayerShot, FliesTowardsThePointerOnScreen)
{
    const float half = std::sqrt(0.5f);
    const ShotCase cases[] = {
        {"right of centre", 600, 300, half, -half},
        {"left of centre", 100, 300, -half, half},
        {"above centre", 400, 100, -half, -half},
        {"below centre", 400, 500, half, half},
        {"up and right (screen x)", 600, 100, 0.0f, -1.0f},
        {"one pixel right", 401, 300, half, -half},
    };
    FlatWorld(5);
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBullets();
        Player player(50.0f, 1.0f, 50.0f);
        // Above the 0.3 second cooldown, so the held left button fires on this update.
        player.ShotTimer = 1.0f;
        GameInput->SetMouseButton(sf::Mouse::Left, true);
        GameInput->SetMousePosition(c.mouseX, c.mouseY);
        player.Update(0.0f);
        ASSERT_EQ(BulletList.size(), 1u);
        const Bullet& bullet = *BulletList.front();
        EXPECT_NEAR(bullet.DirX, c.dirX, 2e-3f);
        EXPECT_NEAR(bullet.DirZ, c.dirZ, 2e-3f);
        // A diagonal pointer still gives a unit direction, not the raw pixel offset.
        EXPECT_NEAR(bullet.DirX * bullet.DirX + bullet.DirZ * bullet.DirZ, 1.0f, 1e-5f);
        EXPECT_EQ(bullet.Owner, 0);
    }
}

// At the window centre the offset is zero and no shot leaves, so the timer is not reset but keeps
// adding: 1.0 + 0.25 = 1.25. One pixel lower then fires, resetting it to 0 before adding 0.25.
TEST_F(PlayerShot, PointerOnTheCentreFiresNothingAndTheTimerRunsOn)
{
    FlatWorld(5);
    Player player(50.0f, 1.0f, 50.0f);
    player.ShotTimer = 1.0f;
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMousePosition(400, 300);
    player.Update(0.25f);
    EXPECT_TRUE(BulletList.empty());
    EXPECT_EQ(ShootSound.PlayRequests(), 0);
    EXPECT_EQ(player.ShotTimer, 1.25f);

    GameInput->SetMousePosition(400, 301);
    player.Update(0.25f);
    EXPECT_EQ(BulletList.size(), 1u);
    EXPECT_EQ(ShootSound.PlayRequests(), 1);
    EXPECT_EQ(player.ShotTimer, 0.25f);
}
