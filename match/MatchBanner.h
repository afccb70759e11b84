// The match's one HUD line in mid-window: the pause banner or the winner.
// Drawn after the bloom pass, so the effect does not touch it.
#pragma once

#include <SFML/Graphics/Text.hpp>

constexpr const char* PausedLine = "Game Paused";

// An empty line in GameFont at character size 35, top-left at (300, 300),
// white with the thin dark outline of every line of the match (HudText.h).
sf::Text MakeBannerText();
