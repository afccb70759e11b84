/*
 * Copies the block and tint grids and the bullets in flight into a ReplayStart, and writes them
 * back for playback. Restore overwrites all WorldCells entries of both grids, reports the whole
 * world as changed, then rebuilds BulletList by firing each recorded bullet anew in recorded
 * order.
 */
#include "replay/WorldStart.h"

#include "combat/Bullet.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

void CaptureWorldStart(ReplayStart& start)
{
    const std::int32_t* blocks = GridCells(BlockGrid);
    const Tint* tints = GridCells(TintGrid);
    start.Blocks.assign(blocks, blocks + WorldCells);
    start.Tints.assign(tints, tints + WorldCells);
    start.Bullets.clear();
    for (const Bullet* bullet : BulletList)
        start.Bullets.push_back(
            ReplayBullet{bullet->PosX, bullet->PosY, bullet->PosZ, bullet->DirX, bullet->DirZ, bullet->Owner});
}

void RestoreWorldStart(const ReplayStart& start)
{
    std::int32_t* blocks = GridCells(BlockGrid);
    Tint* tints = GridCells(TintGrid);
    for (int i = 0; i < WorldCells; ++i) {
        blocks[i] = start.Blocks[static_cast<std::size_t>(i)];
        tints[i] = start.Tints[static_cast<std::size_t>(i)];
    }
    NoteWorldChange(WholeWorld());
    // Emptied first so that bullets already in flight do not join the recorded ones.
    ClearBullets();
    for (const ReplayBullet& bullet : start.Bullets)
        FireBullet(bullet.PosX, bullet.PosY, bullet.PosZ, bullet.DirX, bullet.DirZ, bullet.Owner);
}
