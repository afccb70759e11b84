#include "match/MatchCombatants.h"

#include "combat/Figure.h"
#include "match/Combatants.h"

MatchCombatants::MatchCombatants(float startX, float startZ)
    : ThePlayer(startX, StartHeight, startZ),
      Bot1(startX + BotStartOffset, StartHeight, startZ, 1),
      Bot2(startX - BotStartOffset, StartHeight, startZ, 2),
      Bot3(startX, StartHeight, startZ + BotStartOffset, 3)
{
}

void MatchCombatants::Draw()
{
    ThePlayer.Draw();
    Bot1.Draw();
    Bot2.Draw();
    Bot3.Draw();
}

void MatchCombatants::ParkTheDead()
{
    ParkIfDead(ThePlayer, PlayerParkingX);
    ParkIfDead(Bot1, BotParkingX);
    ParkIfDead(Bot2, BotParkingX);
    ParkIfDead(Bot3, BotParkingX);
}

void MatchCombatants::Update(float frameSeconds)
{
    ThePlayer.Update(frameSeconds);
    Bot1.Update(frameSeconds, ThePlayer.PosX, ThePlayer.PosZ, Bot2.PosX, Bot2.PosZ, Bot3.PosX, Bot3.PosZ);
    Bot2.Update(frameSeconds, ThePlayer.PosX, ThePlayer.PosZ, Bot1.PosX, Bot1.PosZ, Bot3.PosX, Bot3.PosZ);
    Bot3.Update(frameSeconds, ThePlayer.PosX, ThePlayer.PosZ, Bot1.PosX, Bot1.PosZ, Bot2.PosX, Bot2.PosZ);
    ResolveBulletHits(ThePlayer, Bot1, Bot2, Bot3);
}

bool MatchCombatants::CheckWinner(float frameSeconds, sf::Text& banner)
{
    if (const char* line = CheckWinners(ThePlayer, Bot1, Bot2, Bot3, frameSeconds, WinTimer))
        banner.setString(line);
    return WinTimer > WinDisplaySeconds;
}
