// A computer-controlled combatant. Each update it picks the nearest of the
// three others, walks in while farther than 10 (blasting every 5 seconds or
// so), backs off while nearer, and fires with a spread of about 10 degrees
// while the target is nearer than 20. Three bots, numbered 1 to 3, are owned
// by the match; their bullets belong to BulletList.
//
// A bot standing exactly on its target has no line to it to walk or aim
// along. Two bots can end up on one point: pressed into a world corner they
// are clamped to the same spot, and after a long frame one backs off and the
// other walks in by the same step from there. Were they to stand still,
// neither would ever move or fire again, and with the player dead the match
// would never end. So such a bot backs off along a heading of
// its own, OwnHeadingDegrees times its number: bots on one spot part in
// different directions, and each then fires at the other from where its step
// ended. The heading follows from the number alone, not from rand(): a
// match's course depends on the sequence of rand values drawn.
#pragma once

#include "combat/Hands.h"

#include <SFML/Graphics/Text.hpp>

#include <optional>
#include <string>

// A point a bot aims at: one of the positions passed to its update.
struct TargetPoint {
    float X = 0.0f;
    float Z = 0.0f;
};

class Bot {
public:
    Bot(float x, float y, float z, int number);

    // Figure, every bullet and the status line; a dead bot is parked at
    // x = -500 and draws nothing. Needs MainWindow.
    void Draw();

    // One frame of a living bot, given the x, z of the player and of the two
    // other bots (other A is the lower-numbered, other B the higher one), each
    // read right before the call. A bot standing exactly on its target's x
    // and z backs off along its own heading (above), and fires if its step
    // took it off the target. A place that a person plays (ByHand) follows
    // their hands instead (combat/Hands.h).
    void Update(float frameSeconds, float playerX, float playerZ, float otherAX, float otherAZ,
                float otherBX, float otherBZ);

    // The nearest of the three, measured from the bot's position: a tie
    // between the player and other A goes to other A; other B replaces the
    // choice only when strictly nearer.
    TargetPoint ChooseTarget(float playerX, float playerZ, float otherAX, float otherAZ,
                             float otherBX, float otherBZ) const;

    float PosX = 0.0f;  // the fields up to ShotTimer mean what the player's do
    float PosY = 0.0f;
    float PosZ = 0.0f;
    float PrevX = 0.0f;
    float PrevY = 0.0f;
    float PrevZ = 0.0f;
    float BlastTimer = 0.0f;
    float ShotTimer = 0.0f;
    int Number = 0;        // 1..3; also the Owner of its bullets
    float Health = 0.0f;   // alive while greater than 0
    sf::Text HudLine;      // its name (Name), ": " and the health, at (0, 50 * Number)
    int Shots = 0;         // fired in this match
    int Blasts = 0;
    int HitsTaken = 0;
    // Set while a person plays this place (a guest over the network): then
    // it is "Player 2" to "Player 4" instead of "Bot1" to "Bot3".
    std::optional<Hands> ByHand;

    // "Bot2", or while played by hand the person's name ("Player 3" unless
    // they chose one).
    std::string Name() const;

    // The status line from Name() and the health.
    void RefreshHudLine();

private:
    float StepHeadingRadians(TargetPoint target) const;
    void MoveAndFire(TargetPoint target, float frameSeconds);
    void FireAt(TargetPoint target);
};

constexpr float KeepAwayDistance = 10.0f;    // farther: approach; not farther: retreat
constexpr float FiringDistance = 20.0f;      // fires only while nearer
constexpr float BotBlastInterval = 5.0f;     // seconds; the timer must be greater
constexpr int BotSpreadBase = 170;           // degrees added to the heading, plus GameRand() % 20
constexpr int BotSpreadSteps = 20;
constexpr float OwnHeadingDegrees = 120.0f;  // times the number: 120, 240, 360 for bots 1 to 3
