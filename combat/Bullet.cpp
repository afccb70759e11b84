#include "combat/Bullet.h"

#include "combat/Craters.h"
#include "platform/BoxFaces.h"
#include "platform/Camera.h"
#include "platform/SharedObjects.h"
#include "platform/SoundCues.h"
#include "world/WorldGrids.h"

#include <SFML/OpenGL.hpp>

std::list<Bullet*> BulletList;

namespace {

constexpr float SquareEdge = 99.0f;  // the last column and row; 0 and 99 are inside
constexpr GLfloat BulletColour[] = {1.0f, 1.0f, 1.0f, 1.0f};

bool OutsideSquare(const Bullet& bullet)
{
    return bullet.PosX < 0.0f || bullet.PosZ < 0.0f ||
           bullet.PosX > SquareEdge || bullet.PosZ > SquareEdge;
}

// The bullet's cell holds a block. Called inside the square with PosY <= 0,
// so the column and row are 0..99; the layer is 0..12 for every bullet a
// combatant fires (feet at -13 at the lowest), and a layer below the grid,
// which no shooter can produce, counts as empty.
bool InSolidCell(const Bullet& bullet)
{
    const float depth = -bullet.PosY;
    if (!(depth < static_cast<float>(WorldLayers)))
        return false;
    const int x = static_cast<int>(bullet.PosX);
    const int layer = static_cast<int>(depth);
    const int z = static_cast<int>(bullet.PosZ);
    return BlockGrid[x][layer][z] != 0;
}

}  // namespace

void FireBullet(float x, float y, float z, float dirX, float dirZ, int owner)
{
    BulletList.push_back(new Bullet{x, y, z, dirX, dirZ, owner});
}

void StepBullets(float frameSeconds)
{
    for (auto entry = BulletList.begin(); entry != BulletList.end();) {
        Bullet* bullet = *entry;
        ++entry;  // before the step: a removal unlinks this entry
        if (!StepBullet(*bullet, frameSeconds))
            return;
    }
}

bool StepBullet(Bullet& bullet, float frameSeconds)
{
    if (OutsideSquare(bullet)) {
        RemoveBullet(&bullet);
        return false;
    }
    if (bullet.PosY > 0.0f)
        bullet.PosY = 0.0f;
    if (InSolidCell(bullet)) {
        BlowCrater(static_cast<int>(bullet.PosX), static_cast<int>(-bullet.PosY),
                   static_cast<int>(bullet.PosZ), BulletCraterRadius);
        PlayCue(Explosion1Sound, bullet.Owner);
        RemoveBullet(&bullet);
        return false;
    }
    bullet.PosX += frameSeconds * BulletSpeed * bullet.DirX;
    bullet.PosZ += frameSeconds * BulletSpeed * bullet.DirZ;
    return true;
}

void DrawBullet(const Bullet& bullet)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyCamera();
    glTranslatef(bullet.PosX, bullet.PosY, bullet.PosZ);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, BulletColour);
    DrawBox(0.5f, 0.25f, 0.5f);
}

void RemoveBullet(Bullet* bullet)
{
    BulletList.remove(bullet);
    delete bullet;
}

void ClearBullets()
{
    for (Bullet* bullet : BulletList)
        delete bullet;
    BulletList.clear();
}
