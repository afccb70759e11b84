#include "combat/Bullet.h"

std::list<Bullet*> BulletList;

void FireBullet(float x, float y, float z, float dirX, float dirZ, int owner)
{
    BulletList.push_back(new Bullet{x, y, z, dirX, dirZ, owner});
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
