// The rules of a deathmatch between the player and the three bots: the hits
// of bullets on them and the winner checks. MatchCombatants applies them in
// every running frame; they need no window.
#pragma once

#include "combat/Bot.h"
#include "combat/Player.h"

#include <string>

constexpr float BotStartOffset = 40.0f;    // bots start this far from the start point
constexpr float StartHeight = 1.0f;
constexpr float WinDisplaySeconds = 2.0f;  // WinTimer must be greater to end the match

// Applies at most one hit: the first bullet in list order that lies within
// the hit box of a combatant other than its shooter (coordinates truncated:
// |dx| < 2, |dy| < 4, |dz| < 2; the player, then bots 1 to 3) lowers that
// combatant's Health by 1, counts it among its HitsTaken, and is removed.
// Health is not looked at.
void ResolveBulletHits(Player& player, Bot& bot1, Bot& bot2, Bot& bot3);

// The winner checks, in order, each asking that every other combatant is
// dead; a living player skips the bots' checks. Every check that holds adds
// frameSeconds to winTimer. Returns the place of the last check that held
// (0 the player, 1..3 a bot's place), or -1 when none did.
int CheckWinners(const Player& player, const Bot& bot1, const Bot& bot2, const Bot& bot3, float frameSeconds,
                 float& winTimer);

// The winner's line of a place of this name: "Player Wins", "Bot2 Wins",
// "Ana Wins".
std::string WinnerLine(const std::string& name);
