#include "combat/Bot.h"

#include "combat/Bullet.h"
#include "combat/Figure.h"
#include "combat/Heading.h"
#include "platform/GameRandom.h"
#include "platform/HudText.h"
#include "platform/SharedObjects.h"
#include "platform/SoundCues.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned StatusCharacterSize = 35;
constexpr float StatusLineSpacing = 50.0f;


}  // namespace

Bot::Bot(float x, float y, float z, int number)
    : PosX(x), PosY(y), PosZ(z), PrevX(x), PrevY(y), PrevZ(z), Number(number),
      Health(StartHealth),
      HudLine(MakeHudText("Bot" + std::to_string(number) + ": " + HealthText(StartHealth), StatusCharacterSize, 0.0f,
                          StatusLineSpacing * static_cast<float>(number)))
{
}

void Bot::Draw()
{
    DrawFigure(*this, BotParkingX);
}

TargetPoint Bot::ChooseTarget(float playerX, float playerZ, float otherAX, float otherAZ,
                              float otherBX, float otherBZ) const
{
    const float toPlayer = PlanarDistance(PosX, PosZ, playerX, playerZ);
    const float toOtherA = PlanarDistance(PosX, PosZ, otherAX, otherAZ);
    TargetPoint target{otherAX, otherAZ};
    if (toOtherA > toPlayer)
        target = TargetPoint{playerX, playerZ};
    const float toTarget = PlanarDistance(PosX, PosZ, target.X, target.Z);
    const float toOtherB = PlanarDistance(PosX, PosZ, otherBX, otherBZ);
    if (toOtherB < toTarget)
        target = TargetPoint{otherBX, otherBZ};
    return target;
}

void Bot::Update(float frameSeconds, float playerX, float playerZ, float otherAX, float otherAZ,
                 float otherBX, float otherBZ)
{
    if (!(Health > 0.0f))
        return;
    if (ByHand) {
        PlayByHand(*this, *ByHand, frameSeconds);
        RefreshHudLine();
        return;
    }
    const TargetPoint target = ChooseTarget(playerX, playerZ, otherAX, otherAZ, otherBX, otherBZ);
    FollowTerrain(*this);
    MoveAndFire(target, frameSeconds);
    BlastTimer += frameSeconds;
    ShotTimer += frameSeconds;
    RefreshHudLine();
}

// The heading whose direction (sin, cos) points away from the target; the
// bot's own when it stands exactly on the target.
float Bot::StepHeadingRadians(TargetPoint target) const
{
    const float dx = target.X - PosX;
    const float dz = target.Z - PosZ;
    if (dx == 0.0f && dz == 0.0f)
        return HeadingRadians(OwnHeadingDegrees * static_cast<float>(Number));
    return HeadingRadians(HeadingDegrees(dx, dz));
}

// Approach (with a blast when due) or retreat along the heading to the
// target, then fire if the new position is near enough and the timer allows.
void Bot::MoveAndFire(TargetPoint target, float frameSeconds)
{
    const float heading = StepHeadingRadians(target);
    const float distance = PlanarDistance(PosX, PosZ, target.X, target.Z);
    const float step = WalkSpeed * frameSeconds;
    if (distance > KeepAwayDistance) {
        PosX -= step * std::sin(heading);
        PosZ -= step * std::cos(heading);
        if (BlastTimer > BotBlastInterval)
            Blast(*this, Number);
    } else {
        PosX += step * std::sin(heading);
        PosZ += step * std::cos(heading);
    }
    if (PlanarDistance(PosX, PosZ, target.X, target.Z) < FiringDistance && ShotTimer > ShotInterval)
        FireAt(target);
}

// A shot from the new position with a spread of -10 to +9 whole degrees off
// the line to the target. A step that ended exactly on the target (or a step
// of no length from it) leaves no line to aim along, and no shot.
void Bot::FireAt(TargetPoint target)
{
    const float dx = target.X - PosX;
    const float dz = target.Z - PosZ;
    if (dx == 0.0f && dz == 0.0f)
        return;
    PlayCue(ShootSound, Number);
    const float aim = HeadingDegrees(dx, dz);
    const float spread = static_cast<float>(BotSpreadBase + GameRand() % BotSpreadSteps);
    const float heading = HeadingRadians(aim + spread);
    FireBullet(PosX, PosY + 1.0f, PosZ, std::sin(heading), std::cos(heading), Number);
    ShotTimer = 0.0f;
    ++Shots;
}

void Bot::RefreshHudLine()
{
    HudLine.setString(Name() + ": " + HealthText(Health));
}

std::string Bot::Name() const
{
    return ByHand ? ByHand->Name : "Bot" + std::to_string(Number);
}
