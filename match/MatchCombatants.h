// The four combatants of one match (the player and bots 1 to 3) and the
// match's steps that involve them: their drawing, their updates, the bullet
// hits and the winner checks. RunMatch owns one for the length of a match:
// it is made first at set-up (before the derived maps are computed) and
// destroyed last at clean-up (after the banner and the bloom effect).
#pragma once

#include <SFML/Graphics/Text.hpp>

class MatchCombatants {
public:
    // The player at (startX, 1, startZ) and the bots around it.
    MatchCombatants(float startX, float startZ);

    // Every frame, paused or not, right after the world: the player, then
    // bots 1, 2 and 3.
    void Draw();

    // Running frames only, after the camera update: the player's update
    // (which steps every bullet), the three bots' updates, the bullet hits.
    void Update(float frameSeconds);

    // Running frames only, after Update and after the loop has emptied the
    // banner's line: the winner checks, which may put a winner's line on
    // banner. True when the match is over.
    bool CheckWinner(float frameSeconds, sf::Text& banner);
};
