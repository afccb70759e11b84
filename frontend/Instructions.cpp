#include "frontend/Instructions.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "frontend/MenuButton.h"
#include "frontend/ScreenFrame.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

sf::Text MakeInstructionsText()
{
    sf::Text text(InstructionsText, GameFont, InstructionsRenderSize);
    const float scale = InstructionsTextSize / static_cast<float>(InstructionsRenderSize);
    text.setScale(scale, scale);
    text.setPosition(10.0f, 10.0f);
    return text;
}

void RunInstructions()
{
    sf::Texture background;
    LoadScreenPicture(background, "images//menuback3.png");
    MenuButton back(0.0f, 553.0f, "Back");
    const sf::Sprite backgroundSprite(background);
    const sf::Text text = MakeInstructionsText();

    // Each pass: events; context; picture; text; button; "Back" leaves
    // before presenting; present.
    while (MainWindowOpen()) {
        HandleScreenEvents();
        MainWindow->setActive(true);
        DrawBackground(backgroundSprite);
        DrawOverlay(text);
        back.UpdateAndDraw();
        if (back.Pressed)
            return;
        MainWindow->display();
    }
}
