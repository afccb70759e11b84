#include "combat/Player.h"

#include "combat/Bullet.h"
#include "combat/Figure.h"
#include "combat/Heading.h"
#include "match/Camera.h"
#include "match/HudText.h"
#include "platform/SharedObjects.h"
#include "world/LevelFile.h"

#include <cmath>

namespace {

constexpr const char* PlayerLabel = "Player: ";
constexpr unsigned StatusCharacterSize = 35;
// The pointer is measured from the centre of the 800 x 600 window, whatever
// the window's current size.
constexpr float PointerCentreX = 400.0f;
constexpr float PointerCentreY = 300.0f;
// The camera looks towards -x, -z: a screen heading turns by this much into
// a world heading.
constexpr float ScreenToWorldDegrees = 135.0f;
constexpr int PlayerOwner = 0;

}  // namespace

bool PlayerSavesLevel = true;

Player::Player(float x, float y, float z)
    : PosX(x), PosY(y), PosZ(z), PrevX(x), PrevY(y), PrevZ(z),
      Health(StartHealth), HudLine(MakeHudText(PlayerLabel + HealthText(StartHealth), StatusCharacterSize, 0.0f, 0.0f))
{
}

void Player::Draw()
{
    DrawFigure(*this, PlayerParkingX);
}

void Player::Update(float frameSeconds)
{
    if (Health > 0.0f) {
        FollowTerrain(*this);
        SceneCamera.FocusX = PosX;
        SceneCamera.FocusZ = PosZ;
        Walk(WalkSpeed * frameSeconds);
        if (GameInput->IsMouseButtonDown(sf::Mouse::Right) && BlastTimer > PlayerBlastInterval)
            Blast(*this);
        if (GameInput->IsKeyDown(sf::Keyboard::F1) && PlayerSavesLevel)
            SaveLevel();
        if (GameInput->IsMouseButtonDown(sf::Mouse::Left) && ShotTimer > ShotInterval)
            Shoot();
        BlastTimer += frameSeconds;
        ShotTimer += frameSeconds;
        HudLine.setString(PlayerLabel + HealthText(Health));
    }
    StepBullets(frameSeconds);
}

// Each key on its own, in this order; opposite keys cancel, neighbours add.
void Player::Walk(float step)
{
    if (GameInput->IsKeyDown(sf::Keyboard::W)) {
        PosX -= step;
        PosZ -= step;
    }
    if (GameInput->IsKeyDown(sf::Keyboard::S)) {
        PosX += step;
        PosZ += step;
    }
    if (GameInput->IsKeyDown(sf::Keyboard::D)) {
        PosX += step;
        PosZ -= step;
    }
    if (GameInput->IsKeyDown(sf::Keyboard::A)) {
        PosX -= step;
        PosZ += step;
    }
}

// A shot along the screen direction from the window centre to the pointer.
// With the pointer exactly on the centre there is no direction: no shot, no
// sound, and the timer runs on, so the next update with the pointer moved
// fires.
void Player::Shoot()
{
    const float a = static_cast<float>(GameInput->GetMouseX()) - PointerCentreX;
    const float b = static_cast<float>(GameInput->GetMouseY()) - PointerCentreY;
    if (a == 0.0f && b == 0.0f)
        return;
    ShootSound.Play();
    const float heading = HeadingRadians(HeadingDegrees(a, b) - ScreenToWorldDegrees);
    FireBullet(PosX, PosY + 1.0f, PosZ, std::sin(heading), std::cos(heading), PlayerOwner);
    ShotTimer = 0.0f;
}
