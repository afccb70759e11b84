// The look of the match's lines of text, the combatants' status lines and the
// banner: GameFont, white lettering, and a thin dark outline around every
// letter, so that a line reads over sunlit ice as well as over dark water.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>

#include <string>

constexpr float HudOutlineThickness = 2.0f;
inline const sf::Color HudOutlineColour(16, 16, 16);

// The line in GameFont at this character size, its top-left corner at (x, y).
sf::Text MakeHudText(const std::string& line, unsigned int characterSize, float x, float y);
