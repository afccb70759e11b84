/*
 * Builds the player at a position with full health and the screen's own hands. It draws through
 * DrawFigure and runs each frame through PlayByHand.
 */
#include "combat/Player.h"

#include "combat/Bullet.h"
#include "combat/Figure.h"
#include "platform/HudText.h"
#include "platform/SharedObjects.h"

namespace {

constexpr unsigned StatusCharacterSize = 35;
constexpr int PlayerOwner = 0;

}  // namespace

Player::Player(float x, float y, float z)
    : PosX(x), PosY(y), PosZ(z), PrevX(x), PrevY(y), PrevZ(z),
      Health(StartHealth), HudLine(MakeHudText("Player: " + HealthText(StartHealth), StatusCharacterSize, 0.0f, 0.0f)),
      Controls{GameInput, PlayerOwner, true, true}
{
}

void Player::RefreshHudLine()
{
    HudLine.setString(Controls.Name + ": " + HealthText(Health));
}

void Player::Draw()
{
    DrawFigure(*this, PlayerParkingX);
}

void Player::Update(float frameSeconds)
{
    if (Health > 0.0f) {
        PlayByHand(*this, Controls, frameSeconds);
        RefreshHudLine();
    }
    // Steps the whole BulletList, bullets of every owner, so shots in flight keep moving after the
    // player dies.
    StepBullets(frameSeconds);
}
