// The four combatants of one match (the player and bots 1 to 3) and the
// match's steps that involve them: their drawing, their updates, the bullet
// hits and the winner checks. RunMatch owns one for the length of a match:
// it is made first at set-up (before the derived maps are computed) and
// destroyed last at clean-up (after the banner and the bloom effect).
#pragma once

#include "combat/Bot.h"
#include "combat/Player.h"

#include <SFML/Graphics/Text.hpp>

#include <string>

class MatchCombatants {
public:
    // The player at (startX, 1, startZ), bot 1 at startX + 40, bot 2 at
    // startX - 40, bot 3 at startZ + 40. Members end in the reverse order:
    // bot 3, bot 2, bot 1, the player.
    MatchCombatants(float startX, float startZ);

    // Every frame, paused or not, right after the world: the player, then
    // bots 1, 2 and 3 (each living one: figure, bullets, status line; each
    // dead one is parked out of reach).
    void Draw();

    // The first step of Draw without the drawing: the dead are parked. For
    // simulations without a window.
    void ParkTheDead();

    // Running frames only, after the camera update: the player's update
    // (which steps every bullet), the three bots' updates, each given the
    // others' positions as they stand right before its call, the bullet hits.
    void Update(float frameSeconds);

    // Running frames only, after Update and after the loop has emptied the
    // banner's line: the winner checks, which may put a winner's line on
    // banner. True when the match is over (WinTimer past two seconds).
    bool CheckWinner(float frameSeconds, sf::Text& banner);

    Player ThePlayer;
    Bot Bot1;
    Bot Bot2;
    Bot Bot3;
    float WinTimer = 0.0f;  // seconds of running play with a winner decided
};
