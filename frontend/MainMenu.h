// The first screen and the root of the front end: "Instructions",
// "Play Game" and "About" over the menu picture. It loads the two button
// pictures that every button of the game shows.
#pragma once

// Runs until MainWindow is no longer open.
void RunMainMenu();
