#include "match/Combatants.h"

#include "combat/Bullet.h"
#include "combat/Figure.h"

#include <cmath>

namespace {

constexpr int PlayerOwner = 0;
constexpr double HitReachX = 2.0;
constexpr double HitReachY = 4.0;
constexpr double HitReachZ = 2.0;

bool Dead(float health)
{
    return !(health > 0.0f);
}

// |trunc(a) - trunc(b)|, the gap between the two grid indices, without
// converting to an integer type: positions can lie far outside any integer
// range for a frame after a very long step. The difference of two truncated
// floats is exact in double whenever it is small enough to matter here.
double TruncatedGap(float a, float b)
{
    return std::fabs(static_cast<double>(std::trunc(a)) - static_cast<double>(std::trunc(b)));
}

template <class Combatant>
bool WithinHitBox(const Bullet& bullet, const Combatant& combatant)
{
    return TruncatedGap(combatant.PosX, bullet.PosX) < HitReachX &&
           TruncatedGap(combatant.PosY, bullet.PosY) < HitReachY &&
           TruncatedGap(combatant.PosZ, bullet.PosZ) < HitReachZ;
}

// The combatant, other than the shooter, that this bullet hits first, as a
// pointer to its Health; null when none.
float* HitTarget(const Bullet& bullet, Player& player, Bot& bot1, Bot& bot2, Bot& bot3)
{
    if (bullet.Owner != PlayerOwner && WithinHitBox(bullet, player))
        return &player.Health;
    for (Bot* bot : {&bot1, &bot2, &bot3}) {
        if (bullet.Owner != bot->Number && WithinHitBox(bullet, *bot))
            return &bot->Health;
    }
    return nullptr;
}

}  // namespace

MatchCombatants::MatchCombatants(float startX, float startZ)
    : ThePlayer(startX, StartHeight, startZ),
      Bot1(startX + BotStartOffset, StartHeight, startZ, 1),
      Bot2(startX - BotStartOffset, StartHeight, startZ, 2),
      Bot3(startX, StartHeight, startZ + BotStartOffset, 3)
{
}

void DrawCombatants(MatchCombatants& combatants)
{
    combatants.ThePlayer.Draw();
    combatants.Bot1.Draw();
    combatants.Bot2.Draw();
    combatants.Bot3.Draw();
}

void ParkDeadCombatants(MatchCombatants& combatants)
{
    ParkIfDead(combatants.ThePlayer, PlayerParkingX);
    ParkIfDead(combatants.Bot1, BotParkingX);
    ParkIfDead(combatants.Bot2, BotParkingX);
    ParkIfDead(combatants.Bot3, BotParkingX);
}

void UpdateCombatants(MatchCombatants& combatants, float frameSeconds)
{
    Player& player = combatants.ThePlayer;
    Bot& bot1 = combatants.Bot1;
    Bot& bot2 = combatants.Bot2;
    Bot& bot3 = combatants.Bot3;
    player.Update(frameSeconds);
    bot1.Update(frameSeconds, player.PosX, player.PosZ, bot2.PosX, bot2.PosZ, bot3.PosX, bot3.PosZ);
    bot2.Update(frameSeconds, player.PosX, player.PosZ, bot1.PosX, bot1.PosZ, bot3.PosX, bot3.PosZ);
    bot3.Update(frameSeconds, player.PosX, player.PosZ, bot1.PosX, bot1.PosZ, bot2.PosX, bot2.PosZ);
    ResolveBulletHits(player, bot1, bot2, bot3);
}

void ResolveBulletHits(Player& player, Bot& bot1, Bot& bot2, Bot& bot3)
{
    for (Bullet* bullet : BulletList) {
        if (float* health = HitTarget(*bullet, player, bot1, bot2, bot3)) {
            *health -= 1.0f;
            RemoveBullet(bullet);  // the walk ends here, so the loop is left at once
            return;
        }
    }
}

std::string CheckWinner(MatchCombatants& combatants, float frameSeconds)
{
    const bool playerDead = Dead(combatants.ThePlayer.Health);
    const bool bot1Dead = Dead(combatants.Bot1.Health);
    const bool bot2Dead = Dead(combatants.Bot2.Health);
    const bool bot3Dead = Dead(combatants.Bot3.Health);
    std::string line;
    auto hold = [&](const char* winnerLine) {
        line = winnerLine;
        combatants.WinTimer += frameSeconds;
    };
    if (bot1Dead && bot2Dead && bot3Dead)
        hold("Player Wins");
    if (!playerDead)
        return line;
    if (bot2Dead && bot3Dead)
        hold("Bot1 Wins");
    if (bot1Dead && bot3Dead)
        hold("Bot2 Wins");
    if (bot1Dead && bot2Dead)
        hold("Bot3 Wins");
    return line;
}

bool MatchOver(const MatchCombatants& combatants)
{
    return combatants.WinTimer > WinDisplaySeconds;
}

std::string StepMatchSimulation(MatchCombatants& combatants, float frameSeconds)
{
    UpdateCombatants(combatants, frameSeconds);
    return CheckWinner(combatants, frameSeconds);
}
