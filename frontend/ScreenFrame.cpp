#include "frontend/ScreenFrame.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "match/WindowEvents.h"

#include <SFML/Window/Event.hpp>

void LoadScreenPicture(sf::Texture& picture, const std::string& path)
{
    // The result is deliberately not tested: a missing picture is not an error.
    picture.loadFromFile(path);
}

void HandleScreenEvents()
{
    sf::Event event{};
    while (PollWindowEvent(event))
        HandleWindowEvent(event);
}

void DrawBackground(const sf::Sprite& background)
{
    const sf::Texture* picture = background.getTexture();
    if (!picture || picture->getSize().x == 0 || picture->getSize().y == 0) {
        if (MainWindowOpen())
            MainWindow->clear(sf::Color::Black);
        return;
    }
    DrawOverlay(background);
}
