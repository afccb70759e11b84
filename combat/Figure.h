// What the player and the bots share: standing on the terrain, the blast, the
// figure with its shadow, bullets and status line, and the status text.
// Player and Bot are separate records whose leading fields carry the same
// names (PosX, PosY, PosZ, PrevX, PrevY, PrevZ, BlastTimer, Health, HudLine),
// so the shared operations are written once as templates over those fields.
#pragma once

#include "platform/GameWindow.h"

#include <string>

constexpr float FigureWidth = 1.0f;
constexpr float FigureHeight = 4.0f;
constexpr float FigureDepth = 1.0f;
constexpr float WalkSpeed = 6.0f;       // units per second, per axis or along the heading
constexpr float MaxClimb = 2.0f;        // higher ledges undo the step
constexpr float BlastRadius = 10.0f;
constexpr float BlastLift = 5.0f;       // the blast centre sits this far above the feet
constexpr float ShotInterval = 0.3f;    // seconds; a timer must be greater to fire
constexpr float StartHealth = 40.0f;
constexpr float PlayerParkingX = -100.0f;
constexpr float BotParkingX = -500.0f;

// x or z pulled into 0..99 (the grid's columns and rows).
float ClampToWorld(float coordinate);

// The feet height on column (x, z), both already in 0..99: 1 - k for the
// topmost solid layer k, -13 when the column is empty.
float GroundHeight(float x, float z);

// Carves the bowl of a blast by a figure standing at (x, y, z), refreshes the
// derived maps and plays Explosion2Sound (a cue of place `owner`).
void BlastCrater(float x, float y, float z, int owner);

// True when terrain rises above the figure on the diagonal towards -x, -z and
// upwards from beside its lowest unit. Examines only cells inside the grid.
bool FigureShadowed(float x, float y, float z);

// The red (or shadowed dark red) 1 x 4 x 1 box at (x, y, z); needs a GL context.
void DrawFigureBox(float x, float y, float z, bool shadowed);

// Every bullet of BulletList, in list order.
void DrawAllBullets();

// The health as the standard stream writes a float: 40, 39.5, 0.
std::string HealthText(float health);

// Clamps the position into the world, drops or lifts the figure onto the
// surface of its column, undoes the whole step when it would climb more than
// two blocks, and accepts the result as the previous position.
template <class Combatant>
void FollowTerrain(Combatant& combatant)
{
    combatant.PosX = ClampToWorld(combatant.PosX);
    combatant.PosZ = ClampToWorld(combatant.PosZ);
    combatant.PosY = GroundHeight(combatant.PosX, combatant.PosZ);
    if (combatant.PosY - combatant.PrevY > MaxClimb) {
        combatant.PosX = combatant.PrevX;
        combatant.PosY = combatant.PrevY;
        combatant.PosZ = combatant.PrevZ;
    }
    combatant.PrevX = combatant.PosX;
    combatant.PrevY = combatant.PosY;
    combatant.PrevZ = combatant.PosZ;
}

// The explosion around a combatant at its current position, the place
// `owner`'s; restarts its blast timer and counts it.
template <class Combatant>
void Blast(Combatant& combatant, int owner)
{
    BlastCrater(combatant.PosX, combatant.PosY, combatant.PosZ, owner);
    combatant.BlastTimer = 0.0f;
    ++combatant.Blasts;
}

// The first step of drawing: a dead combatant is moved to its parking x, out
// of every bullet's reach, and is not drawn. Returns true when it was parked.
template <class Combatant>
bool ParkIfDead(Combatant& combatant, float parkingX)
{
    if (combatant.Health > 0.0f)
        return false;
    combatant.PosX = parkingX;
    return true;
}

// A living combatant draws its figure, every bullet and its status line.
template <class Combatant>
void DrawFigure(Combatant& combatant, float parkingX)
{
    if (ParkIfDead(combatant, parkingX))
        return;
    DrawFigureBox(combatant.PosX, combatant.PosY, combatant.PosZ,
                  FigureShadowed(combatant.PosX, combatant.PosY, combatant.PosZ));
    DrawAllBullets();
    DrawOverlay(combatant.HudLine);
}
