// The instructions screen: the game's rules and controls over a picture, with
// a "Back" button to the main menu.
#pragma once

#include <SFML/Graphics/Text.hpp>

// Twelve lines; the second, fifth and eleventh are empty, and the third ends
// in a blank after its comma.
constexpr const char* InstructionsText =
    "Instructions:\n\nMaps are played as 4-person deathmatches, \nwith one player and 3 bots.\n\n"
    "Controls-\nWASD - Movement\nSpace, P - Pause\nLeft Click - Shoot Bullet\nRight Click - Explosion\n\n"
    "F - Fullscreen";

// The text is 35.5 pixels high, a little larger than the button captions.
// SFML renders whole pixel sizes only, so it is rendered at 36 and scaled
// down by 35.5 / 36.
constexpr float InstructionsTextSize = 35.5f;
constexpr unsigned InstructionsRenderSize = 36;

// The instructions text in GameFont at (10, 10), in the default white.
sf::Text MakeInstructionsText();

// Runs the screen until "Back" is pressed (the frame of that pass is not
// presented) or MainWindow is no longer open.
void RunInstructions();
