// The map selection: "Back" and the three maps, each of which runs its recipe
// and one match, after which the selection is shown again.
#pragma once

#include "frontend/MenuButton.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

// The screen's objects, built in this order when it starts and released when
// it returns.
class MapSelectScreen {
public:
    MapSelectScreen();
    MapSelectScreen(const MapSelectScreen&) = delete;
    MapSelectScreen& operator=(const MapSelectScreen&) = delete;

    // The drawing of one pass, after its events: the picture and the buttons
    // in the order "Back", "Canyon", "Ice", "Island", which then tell what
    // is pressed.
    void Draw();

    sf::Texture Background;
    MenuButton Back;
    MenuButton Canyon;
    MenuButton Ice;
    MenuButton Island;
    sf::Sprite BackgroundSprite;
};

// Runs the screen until "Back" is pressed (the frame of that pass is not
// presented) or MainWindow is no longer open.
void RunMapSelect();
