#include "frontend/ScreenFrame.h"

#include "match/WindowEvents.h"
#include "platform/DataLoaders.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <SFML/Window/Event.hpp>

sf::Texture LoadScreenPicture(const std::string& path)
{
    sf::Texture picture;  // returned without a copy (named return value)
    // The result is deliberately not tested: a missing picture is not an error.
    LoadPicture(picture, path);
    return picture;
}

bool HandleScreenEvents() { return HandleScreenEvents(nullptr); }

bool HandleScreenEvents(const std::function<bool(const sf::Event&)>& screenTakes)
{
    bool any = false;
    sf::Event event{};
    while (PollWindowEvent(event)) {
        if (!screenTakes || !screenTakes(event))
            HandleWindowEvent(event);
        any = true;
    }
    return any;
}

void MakeWindowCurrent()
{
    if (MainWindow)
        MainWindow->setActive(true);
}

void DrawBackground(const sf::Sprite& background)
{
    // Bars beside a picture shown at its own shape (full screen) are black.
    if (MainWindowOpen() && !PictureCoversWindow())
        MainWindow->clear(sf::Color::Black);
    const sf::Texture* picture = background.getTexture();
    if (!picture || picture->getSize().x == 0 || picture->getSize().y == 0) {
        if (MainWindowOpen())
            MainWindow->clear(sf::Color::Black);
        return;
    }
    DrawOverlay(background);
}
