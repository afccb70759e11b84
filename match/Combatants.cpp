#include "match/Combatants.h"

#include "combat/Bullet.h"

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

// What a hit changes of a combatant.
struct Target {
    float* Health = nullptr;
    int* HitsTaken = nullptr;
};

// The first combatant, other than the shooter, that this bullet hits; none
// when Health is null.
Target HitTarget(const Bullet& bullet, Player& player, Bot& bot1, Bot& bot2, Bot& bot3)
{
    if (bullet.Owner != PlayerOwner && WithinHitBox(bullet, player))
        return {&player.Health, &player.HitsTaken};
    for (Bot* bot : {&bot1, &bot2, &bot3}) {
        if (bullet.Owner != bot->Number && WithinHitBox(bullet, *bot))
            return {&bot->Health, &bot->HitsTaken};
    }
    return {};
}

}  // namespace

void ResolveBulletHits(Player& player, Bot& bot1, Bot& bot2, Bot& bot3)
{
    for (Bullet* bullet : BulletList) {
        const Target target = HitTarget(*bullet, player, bot1, bot2, bot3);
        if (target.Health) {
            *target.Health -= 1.0f;
            ++*target.HitsTaken;
            RemoveBullet(bullet);  // the walk ends with the first hit
            return;
        }
    }
}

int CheckWinners(const Player& player, const Bot& bot1, const Bot& bot2, const Bot& bot3, float frameSeconds,
                 float& winTimer)
{
    const bool bot1Dead = Dead(bot1.Health);
    const bool bot2Dead = Dead(bot2.Health);
    const bool bot3Dead = Dead(bot3.Health);
    int winner = -1;
    auto holds = [&](int place) {
        winner = place;
        winTimer += frameSeconds;
    };
    if (bot1Dead && bot2Dead && bot3Dead)
        holds(0);
    if (!Dead(player.Health))
        return winner;
    if (bot2Dead && bot3Dead)
        holds(1);
    if (bot1Dead && bot3Dead)
        holds(2);
    if (bot1Dead && bot2Dead)
        holds(3);
    return winner;
}

std::string WinnerLine(const std::string& name)
{
    return name + " Wins";
}
