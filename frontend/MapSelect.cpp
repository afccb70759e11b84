#include "frontend/MapSelect.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "frontend/MapRecipes.h"
#include "frontend/MenuButton.h"
#include "frontend/ScreenFrame.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

void RunMapSelect()
{
    sf::Texture background;
    LoadScreenPicture(background, "images//menuback2.png");
    MenuButton back(0.0f, 553.0f, "Back");
    MenuButton canyon(251.0f, 100.0f, "Canyon");
    MenuButton ice(251.0f, 200.0f, "Ice");
    MenuButton island(251.0f, 300.0f, "Island");
    const sf::Sprite backgroundSprite(background);

    // Each pass: events; context; picture; buttons; "Back" leaves before
    // presenting; a chosen map plays its match to the end; present. The
    // button rectangles do not overlap, so at most one map is chosen a pass.
    while (MainWindowOpen()) {
        HandleScreenEvents();
        MainWindow->setActive(true);
        DrawBackground(backgroundSprite);
        back.UpdateAndDraw();
        canyon.UpdateAndDraw();
        ice.UpdateAndDraw();
        island.UpdateAndDraw();
        if (back.Pressed)
            return;
        if (canyon.Pressed)
            PlayCanyon();
        if (ice.Pressed)
            PlayIce();
        if (island.Pressed)
            PlayIsland();
        MainWindow->display();
    }
}
