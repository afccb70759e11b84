// The human-controlled combatant: walks with W, A, S and D, fires towards the
// mouse pointer with the left button, blasts with the right one, saves the
// level with F1, and is followed by the camera. Owned by the match for one
// match; its bullets belong to BulletList.
#pragma once

#include "combat/Hands.h"

#include <SFML/Graphics/Text.hpp>

class Player {
public:
    Player(float x, float y, float z);

    // Figure, every bullet and the status line; a dead player is parked at
    // x = -100 and draws nothing. Needs MainWindow.
    void Draw();

    // The status line from the person's name (Controls.Name) and the health.
    void RefreshHudLine();

    // One frame of play by the player's hands (combat/Hands.h: terrain,
    // camera focus, keys, blast, F1, shot, timers) and the status line while
    // alive; then, alive or dead, StepBullets.
    void Update(float frameSeconds);

    float PosX = 0.0f;  // minimum-x edge of the figure
    float PosY = 0.0f;  // feet
    float PosZ = 0.0f;  // minimum-z edge
    float PrevX = 0.0f; // position accepted by the last update
    float PrevY = 0.0f;
    float PrevZ = 0.0f;
    float BlastTimer = 0.0f;  // seconds since the last blast
    float ShotTimer = 0.0f;   // seconds since the last shot
    float Health = 0.0f;      // alive while greater than 0
    sf::Text HudLine;         // the person's name ("Player"), ": " and the health, at (0, 0)
    int Shots = 0;            // fired in this match
    int Blasts = 0;
    int HitsTaken = 0;
    // Whose hands play it: GameInput's, followed by the camera, saving the
    // level with F1, unless the match says otherwise (a network guest's
    // screen follows its own place).
    Hands Controls;
};

