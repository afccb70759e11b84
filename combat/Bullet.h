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

void FireBullet(float x, float y, float z, float dirX, float dirZ, int owner);
// Removes every list entry that is this bullet (identity) and destroys it.
void RemoveBullet(Bullet* bullet);
void ClearBullets();
