#include "frontend/MainMenu.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "frontend/AboutPage.h"
#include "frontend/Instructions.h"
#include "frontend/MapSelect.h"
#include "frontend/MenuButton.h"
#include "frontend/ScreenFrame.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

void RunMainMenu()
{
    sf::Texture background;
    LoadScreenPicture(background, "images//menuback.png");
    // Every button of every screen shows these; they stay loaded until the
    // program ends.
    CreateButtonImages();
    LoadScreenPicture(*ButtonHoverImage, "images//buttons.png");
    LoadScreenPicture(*ButtonIdleImage, "images//buttonu.png");
    MenuButton instructions(251.0f, 300.0f, "Instructions");
    MenuButton playGame(251.0f, 400.0f, "Play Game");
    MenuButton about(501.0f, 553.0f, "About");
    const sf::Sprite backgroundSprite(background);

    // Each pass: events; context; picture; buttons; present; then the
    // pressed button's screen or command, which the menu waits for. The
    // rectangles do not overlap, so at most one action is taken a pass.
    while (MainWindowOpen()) {
        HandleScreenEvents();
        MainWindow->setActive(true);
        DrawBackground(backgroundSprite);
        about.UpdateAndDraw();
        playGame.UpdateAndDraw();
        instructions.UpdateAndDraw();
        MainWindow->display();
        if (instructions.Pressed)
            RunInstructions();
        if (about.Pressed)
            OpenAboutPage();
        if (playGame.Pressed)
            RunMapSelect();
    }
}
