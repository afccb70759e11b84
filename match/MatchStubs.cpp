// Placeholder bodies until the window events and the match loop land.
#include "app/SharedObjects.h"
#include "match/MatchLoop.h"
#include "match/WindowEvents.h"

bool FullscreenMode = false;
void HandleWindowEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed ||
        (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape))
        MainWindow->close();
}
void ToggleWindowMode() {}
void RunMatch(float, float) {}
