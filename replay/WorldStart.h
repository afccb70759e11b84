// The part of a recording's start state that lives in the world and combat
// globals: the block and tint grids and BulletList. Owned by the replay
// library; the recording takes it, playback puts it back. The camera belongs
// to the match, which fills and restores ReplayStart::Camera itself.
#pragma once

#include "replay/ReplayRecording.h"

// Blocks and tints from the grids, bullets from BulletList, in order; the
// camera is left as it is. The grids must be allocated.
void CaptureWorldStart(ReplayStart& start);

// BlockGrid and TintGrid from the start state (tints of every cell, the
// empty cells' too), BulletList emptied and refilled with its bullets. The
// derived maps are left to the match start, which computes them. The start
// must have passed CheckReplayStart; the grids must be allocated.
void RestoreWorldStart(const ReplayStart& start);
