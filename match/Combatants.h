// The four combatants of one deathmatch: where they start, the order in which
// a running frame updates them, the hits of bullets on them, and the winner.
// RunMatch owns one MatchCombatants for the length of a match; everything
// here except DrawCombatants runs without a window.
#pragma once

#include "combat/Bot.h"
#include "combat/Player.h"

#include <string>

// The player at the start point and the bots 40 units away from it (+x, -x,
// +z). Members are destroyed in the reverse order: bot 3, 2, 1, the player.
struct MatchCombatants {
    MatchCombatants(float startX, float startZ);

    Player ThePlayer;
    Bot Bot1;
    Bot Bot2;
    Bot Bot3;
    float WinTimer = 0.0f;  // seconds of running play with a winner decided
};

constexpr float BotStartOffset = 40.0f;
constexpr float StartHeight = 1.0f;
constexpr float WinDisplaySeconds = 2.0f;  // WinTimer must be greater to end the match

// Draws the player, then bots 1 to 3 (each living one: figure, bullets,
// status line; each dead one is parked). Every frame, paused or not.
void DrawCombatants(MatchCombatants& combatants);

// The dead are parked where their Draw would park them: the first step of
// DrawCombatants, without drawing (for simulations without a window).
void ParkDeadCombatants(MatchCombatants& combatants);

// The player's update (which steps the bullets), the bots' in order 1, 2, 3,
// each given the others' positions as they stand right before its call, then
// ResolveBulletHits.
void UpdateCombatants(MatchCombatants& combatants, float frameSeconds);

// Applies at most one hit: the first bullet in list order that lies within
// the hit box of a combatant other than its shooter (coordinates truncated:
// |dx| < 2, |dy| < 4, |dz| < 2; the player, then bots 1 to 3) lowers that
// combatant's Health by 1 and is removed. Health is not looked at.
void ResolveBulletHits(Player& player, Bot& bot1, Bot& bot2, Bot& bot3);

// The winner checks, in order; every check that holds sets the line and adds
// frameSeconds to WinTimer, and a living player skips the bots' checks.
// Returns the line of the last check that held, or "" when none did.
std::string CheckWinner(MatchCombatants& combatants, float frameSeconds);

// WinTimer has passed the two seconds of the winner's display.
bool MatchOver(const MatchCombatants& combatants);

// One running frame's simulation as the match loop runs it: the updates and
// the hits, then the winner checks. Returns the banner line the next frame
// shows ("" or the winner's line).
std::string StepMatchSimulation(MatchCombatants& combatants, float frameSeconds);
