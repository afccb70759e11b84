/*
 * Drives Player and the terrain and shadow helpers on hand-built worlds. FollowTerrain gets a
 * previous spot and a moved one and must settle both to the same result. The Player cases call
 * Update with chosen seconds and keys held through GameInput, then read position, timers, camera
 * focus, bullets, sound requests and files. The ground in a column puts the feet at 1 minus its
 * top solid layer, so layer 5 gives -4 and layer 0 gives 1.
 */
#include "CombatFixture.h"

#include "combat/Figure.h"
#include "combat/Player.h"
#include "support/TestSupport.h"

#include <filesystem>

namespace {

// A player that stood at (prevX, prevY, prevZ) and has been moved to (x, z).
struct TerrainCase {
    const char* name;
    float prevX, prevY, prevZ;
    float x, z;
    float expectX, expectY, expectZ;
};

}  // namespace

class FollowTerrainTest : public CombatTest {};

TEST_F(FollowTerrainTest, ClimbsTwoDropsAnyDepthAndStaysInTheWorld)
{
    // Ground: layer 5 everywhere (feet at -4), with a few special columns.
    FlatWorld(5);
    SetColumn(11, 10, 3);            // two layers higher: feet at -2
    SetColumn(12, 10, 2);            // three layers higher: feet at -1
    SetColumn(13, 10, WorldLayers);  // empty column: feet at -13
    SetColumn(14, 10, 0);            // solid top layer: feet at 1
    SetColumn(0, 10, 4);             // the edge columns the clamps reach
    SetColumn(99, 10, 6);
    SetColumn(10, 0, 7);
    SetColumn(10, 99, 8);
    // A climb of two layers is kept, and a climb of three puts the figure back at its previous
    // spot; drops of any depth are kept. x and z are clamped to 0..99 before the ground is read,
    // so the edge columns set the heights in the clamped cases.
    const TerrainCase cases[] = {
        {"level ground", 10.0f, -4.0f, 10.0f, 10.5f, 10.5f, 10.5f, -4.0f, 10.5f},
        {"climb of two accepted", 10.0f, -4.0f, 10.0f, 11.2f, 10.2f, 11.2f, -2.0f, 10.2f},
        {"climb of three undone", 10.0f, -4.0f, 10.0f, 12.2f, 10.2f, 10.0f, -4.0f, 10.0f},
        {"drop to an empty column", 10.0f, -4.0f, 10.0f, 13.5f, 10.5f, 13.5f, -13.0f, 10.5f},
        {"drop of any depth from the top", 14.0f, 1.0f, 10.0f, 13.0f, 10.0f, 13.0f, -13.0f, 10.0f},
        {"top layer solid", 14.5f, 1.0f, 10.0f, 14.5f, 10.0f, 14.5f, 1.0f, 10.0f},
        {"clamped below x = 0", 1.0f, -3.0f, 10.0f, -3.5f, 10.0f, 0.0f, -3.0f, 10.0f},
        {"clamped above x = 99", 98.0f, -5.0f, 10.0f, 104.0f, 10.0f, 99.0f, -5.0f, 10.0f},
        {"clamped below z = 0", 10.0f, -6.0f, 1.0f, 10.0f, -0.001f, 10.0f, -6.0f, 0.0f},
        {"clamped above z = 99", 10.0f, -7.0f, 98.0f, 10.0f, 99.5f, 10.0f, -7.0f, 99.0f},
        {"a huge step is clamped", 98.0f, -5.0f, 10.0f, 1e30f, 10.0f, 99.0f, -5.0f, 10.0f},
        {"construction height is never undone", 50.0f, 1.0f, 50.0f, 50.0f, 50.0f, 50.0f, -4.0f, 50.0f},
    };
    for (const TerrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(c.prevX, c.prevY, c.prevZ);
        player.PosX = c.x;
        player.PosZ = c.z;
        FollowTerrain(player);
        EXPECT_EQ(player.PosX, c.expectX);
        EXPECT_EQ(player.PosY, c.expectY);
        EXPECT_EQ(player.PosZ, c.expectZ);
        // Both positions end equal, because FollowTerrain writes the result into Prev as well.
        EXPECT_EQ(player.PrevX, c.expectX);
        EXPECT_EQ(player.PrevY, c.expectY);
        EXPECT_EQ(player.PrevZ, c.expectZ);
    }
}

class PlayerTest : public CombatTest {};

TEST_F(PlayerTest, StartsWithItsStatusLine)
{
    Player player(50.0f, 1.0f, 50.0f);
    EXPECT_EQ(player.Health, 40.0f);
    EXPECT_EQ(player.PosY, 1.0f);
    EXPECT_EQ(player.HudLine.getString().toAnsiString(), "Player: 40");
    EXPECT_EQ(player.HudLine.getCharacterSize(), 35u);
    EXPECT_EQ(player.HudLine.getPosition(), sf::Vector2f(0.0f, 0.0f));
    EXPECT_EQ(player.HudLine.getFont(), &GameFont);
    player.Health = 39.5f;
    // Update refreshes the status line, and the health prints without trailing zeros: 40 as 40,
    // 39.5 as 39.5.
    player.Update(0.0f);
    EXPECT_EQ(player.HudLine.getString().toAnsiString(), "Player: 39.5");
}

TEST_F(PlayerTest, FirstUpdateDropsOntoTheSurfaceAndFocusesTheCamera)
{
    FlatWorld(6);
    Player player(50.0f, 1.0f, 50.0f);
    // From height 1 the figure drops to -5 on ground of layer 6, and both timers count up from 0
    // by the 0.1 seconds.
    player.Update(0.1f);
    EXPECT_EQ(player.PosY, -5.0f);
    EXPECT_EQ(SceneCamera.FocusX, 50.0f);
    EXPECT_EQ(SceneCamera.FocusZ, 50.0f);
    EXPECT_FLOAT_EQ(player.BlastTimer, 0.1f);
    EXPECT_FLOAT_EQ(player.ShotTimer, 0.1f);
}

struct WalkCase {
    const char* name;
    std::vector<sf::Keyboard::Key> keys;
    float dx;
    float dz;
};

TEST_F(PlayerTest, WalksWithTheKeysAlongBothAxes)
{
    FlatWorld(6);
    const WalkCase cases[] = {
        {"W", {sf::Keyboard::W}, -3.0f, -3.0f},
        {"S", {sf::Keyboard::S}, 3.0f, 3.0f},
        {"D", {sf::Keyboard::D}, 3.0f, -3.0f},
        {"A", {sf::Keyboard::A}, -3.0f, 3.0f},
        {"W and S cancel", {sf::Keyboard::W, sf::Keyboard::S}, 0.0f, 0.0f},
        {"W and D add along -z", {sf::Keyboard::W, sf::Keyboard::D}, 0.0f, -6.0f},
        {"no key", {}, 0.0f, 0.0f},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameInput->ReleaseAll();
        for (sf::Keyboard::Key key : c.keys)
            GameInput->SetKey(key, true);
        Player player(50.0f, 1.0f, 50.0f);
        // Half a second moves 3 units per key on both axes, 6 units a second; W is -x -z and D is
        // +x -z, so together they give (0, -6).
        player.Update(0.5f);
        EXPECT_EQ(player.PosX, 50.0f + c.dx);
        EXPECT_EQ(player.PosZ, 50.0f + c.dz);
        // The camera was pointed before the keys moved the figure.
        EXPECT_EQ(SceneCamera.FocusX, 50.0f);
    }
}

TEST_F(PlayerTest, RightButtonBlastsOnceTheTimerHasPassedTwoSeconds)
{
    FlatWorld(6);
    GameInput->SetMouseButton(sf::Mouse::Right, true);
    Player player(50.0f, 1.0f, 50.0f);
    player.BlastTimer = 2.0f;
    player.Update(0.5f);
    EXPECT_EQ(Explosion2Sound.PlayRequests(), 0) << "2 is not greater than 2";
    EXPECT_EQ(player.BlastTimer, 2.5f);
    player.Update(0.5f);
    EXPECT_EQ(Explosion2Sound.PlayRequests(), 1);
    EXPECT_EQ(player.BlastTimer, 0.5f) << "reset, then advanced in the same update";
    // A bowl four layers deep under the feet (layers 6 to 9), nothing below.
    EXPECT_EQ(BlockGrid[50][9][50], 0);
    EXPECT_EQ(BlockGrid[50][10][50], 1);
    // Layers 6 to 9 are gone under the feet, so the next update finds the top solid layer at 10
    // and puts the feet at 1 - 10 = -9.
    player.Update(0.5f);
    EXPECT_EQ(player.PosY, -9.0f) << "sinks into the bowl at the next update";
}

TEST_F(PlayerTest, DeadPlayerOnlyStepsTheBullets)
{
    FlatWorld(6);
    Player player(50.0f, 1.0f, 50.0f);
    player.Health = 0.0f;
    GameInput->SetKey(sf::Keyboard::W, true);
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMousePosition(600, 300);
    player.ShotTimer = 1.0f;
    FireBullet(20.0f, -3.0f, 20.0f, 1.0f, 0.0f, 2);
    // A dead player neither walks, aims the camera nor shoots, yet bot 2's bullet still moves 20
    // units a second: 20 + 0.5 x 20 = 30.
    player.Update(0.5f);
    EXPECT_EQ(player.PosX, 50.0f);
    EXPECT_EQ(player.PosY, 1.0f);
    EXPECT_EQ(player.ShotTimer, 1.0f);
    EXPECT_EQ(SceneCamera.FocusX, 0.0f);
    ASSERT_EQ(BulletList.size(), 1u);
    EXPECT_EQ(BulletList.front()->PosX, 30.0f);
    // ParkIfDead reports true and moves the dead player to PlayerParkingX, here -100.
    EXPECT_TRUE(ParkIfDead(player, PlayerParkingX));
    EXPECT_EQ(player.PosX, -100.0f);
}

TEST_F(PlayerTest, ShotLeavesOneUnitAboveTheFeetAfterTheMove)
{
    FlatWorld(6);
    GameInput->SetKey(sf::Keyboard::S, true);
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMousePosition(600, 300);
    Player player(50.0f, 1.0f, 50.0f);
    player.ShotTimer = 0.3f;
    player.Update(0.0f);
    EXPECT_TRUE(BulletList.empty()) << "0.3 is not greater than 0.3";
    player.ShotTimer = 0.30001f;
    // S moves 6 units a second on both axes, so 0.1 seconds puts the figure at (50.6, 50.6) before
    // the shot; the bullet then travels 20 units a second, 2 in this update.
    player.Update(0.1f);
    ASSERT_EQ(BulletList.size(), 1u);
    EXPECT_EQ(ShootSound.PlayRequests(), 1);
    const Bullet& bullet = *BulletList.front();
    // Fired from (50.6, -4, 50.6) and stepped once, 2 units, in the same update.
    EXPECT_NEAR(bullet.PosX, 50.6f + 2.0f * bullet.DirX, 1e-5f);
    EXPECT_NEAR(bullet.PosZ, 50.6f + 2.0f * bullet.DirZ, 1e-5f);
    EXPECT_EQ(bullet.PosY, -4.0f);
    // The timer is reset on firing and then advanced by this update's 0.1.
    EXPECT_FLOAT_EQ(player.ShotTimer, 0.1f);
}

TEST_F(PlayerTest, HoldingF1SavesTheLevelInEveryUpdate)
{
    const std::filesystem::path dir = MakeTempDir("combat-f1");
    // level.txt is written to the working directory, so the test runs inside a fresh temporary
    // one.
    ScopedWorkingDir inside(dir);
    FlatWorld(6);
    Player player(50.0f, 1.0f, 50.0f);
    player.Update(0.1f);
    EXPECT_FALSE(std::filesystem::exists(dir / "level.txt"));
    GameInput->SetKey(sf::Keyboard::F1, true);
    player.Update(0.1f);
    ASSERT_TRUE(std::filesystem::exists(dir / "level.txt"));
    std::filesystem::remove(dir / "level.txt");
    player.Update(0.1f);
    EXPECT_TRUE(std::filesystem::exists(dir / "level.txt")) << "again while held";
    std::filesystem::remove(dir / "level.txt");
    player.Health = 0.0f;
    player.Update(0.1f);
    EXPECT_FALSE(std::filesystem::exists(dir / "level.txt")) << "not while dead";
}

TEST_F(PlayerTest, ShadowWalkLooksUpTheDiagonalInsideTheGrid)
{
    EmptyWorld();
    // Standing on layer 8 at (20, 20): the walk examines (19, 7, 19), (18, 6, 18), ...
    EXPECT_FALSE(FigureShadowed(20.0f, -7.0f, 20.0f));
    // The figure's layer is 1 minus y, here 8, and each step of the walk takes one off x, layer
    // and z, so (16, 4, 16) is the fourth cell examined.
    BlockGrid[16][4][16] = 1;
    EXPECT_TRUE(FigureShadowed(20.0f, -7.0f, 20.0f));
    // 20.9 truncates to 20, giving the same walk.
    EXPECT_TRUE(FigureShadowed(20.9f, -7.0f, 20.9f));
    EXPECT_FALSE(FigureShadowed(21.0f, -7.0f, 20.0f)) << "off the diagonal";
    EXPECT_FALSE(FigureShadowed(-0.5f, -7.0f, 20.0f)) << "a negative x examines no cell";
    EXPECT_FALSE(FigureShadowed(20.0f, 1.0f, 20.0f)) << "standing on layer 0 examines no cell";
    // Positions a long frame can leave between two updates.
    EXPECT_FALSE(FigureShadowed(1e30f, -13.0f, 1e30f));
    EXPECT_FALSE(FigureShadowed(-1e30f, -13.0f, 50.0f));
    EXPECT_FALSE(FigureShadowed(50.0f, 1e30f, 50.0f));
    EXPECT_FALSE(FigureShadowed(50.0f, -1e30f, 50.0f));
    EXPECT_FALSE(FigureShadowed(150.0f, -13.0f, 150.0f));
    BlockGrid[0][0][0] = 1;
    // From (1, 0, 1) the figure stands on layer 1, and the first step reaches (0, 0, 0).
    EXPECT_TRUE(FigureShadowed(1.0f, 0.0f, 1.0f)) << "the corner cell is inside";
}
