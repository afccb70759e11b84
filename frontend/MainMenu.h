// The first screen and the root of the front end: "Instructions",
// "Play Game" and "About" over the menu picture. It loads the two button
// pictures that every button of the game shows.
#pragma once

#include "frontend/MenuButton.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

// The screen's objects, built in this order when it starts (the shared button
// pictures are loaded before the first button) and released when it returns;
// the button pictures stay loaded until the program ends.
class MainMenuScreen {
public:
    MainMenuScreen();
    MainMenuScreen(const MainMenuScreen&) = delete;
    MainMenuScreen& operator=(const MainMenuScreen&) = delete;

    // The drawing of one pass, after its events: the picture and the buttons
    // in the order "About", "Play Game", "Instructions", which then tell
    // what is pressed.
    void Draw();

    sf::Texture Background;
    bool ButtonPicturesLoaded = false;  // a step of the construction, in order
    MenuButton Instructions;
    MenuButton PlayGame;
    MenuButton About;
    sf::Sprite BackgroundSprite;
};

// Runs until MainWindow is no longer open.
void RunMainMenu();
