/*
 * Builds one HUD line in GameFont at the given size and top-left corner, outlined with the shared
 * thickness and colour.
 */
#include "platform/HudText.h"

#include "platform/SharedObjects.h"

sf::Text MakeHudText(const std::string& line, unsigned int characterSize, float x, float y)
{
    sf::Text text(line, GameFont, characterSize);
    text.setPosition(x, y);
    text.setOutlineThickness(HudOutlineThickness);
    text.setOutlineColor(HudOutlineColour);
    return text;
}
