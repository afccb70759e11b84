// The shots of all four combatants. BulletList owns every bullet for the
// whole run: FireBullet appends, RemoveBullet and ClearBullets destroy. It is
// not emptied between matches, so bullets in flight carry into the next one.
#pragma once

#include <list>

struct Bullet {
    float PosX = 0.0f;  // minimum corner
    float PosY = 0.0f;  // bottom; lowered to 0 at the first step when above
    float PosZ = 0.0f;
    float DirX = 0.0f;  // unit flight direction (sin, cos of the heading)
    float DirZ = 0.0f;
    int Owner = 0;      // 0 the player, 1..3 the bot with that Number
};

extern std::list<Bullet*> BulletList;

constexpr float BulletSpeed = 20.0f;        // units per second
constexpr float BulletCraterRadius = 3.0f;

// Appends a bullet; shooters pass their PosX, PosY + 1, PosZ.
void FireBullet(float x, float y, float z, float dirX, float dirZ, int owner);

// Steps the bullets from the front of the list. The walk ends right after the
// first bullet that leaves the list, so the bullets behind it keep their
// places for this frame and at most one terrain strike happens per frame.
void StepBullets(float frameSeconds);

// One bullet's frame: leaving the 0..99 square removes it silently; standing
// in a solid cell carves a crater of radius 3 there, refreshes the derived
// maps, plays Explosion1Sound and removes it; otherwise it flies on.
// Returns false once the bullet has been removed (and destroyed).
bool StepBullet(Bullet& bullet, float frameSeconds);

// A white 0.5 x 0.25 x 0.5 box at the bullet's position (needs a GL context).
void DrawBullet(const Bullet& bullet);

// Removes every list entry that is this bullet (identity) and destroys it.
void RemoveBullet(Bullet* bullet);
void ClearBullets();
