// One deathmatch on the world held in the grids, played in MainWindow until
// the match is over or the window is closed.
#pragma once

void RunMatch(float startX, float startZ);
