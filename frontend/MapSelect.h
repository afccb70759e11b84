// The map selection: "Back" and the three maps, each of which runs its recipe
// and one match, after which the selection is shown again.
#pragma once

// Runs the screen until "Back" is pressed (the frame of that pass is not
// presented) or MainWindow is no longer open.
void RunMapSelect();
