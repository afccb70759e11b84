// The event rules every screen shares, and the switch between windowed and
// full-screen mode.
#pragma once

#include <SFML/Window/Event.hpp>

extern bool FullscreenMode;

// Close request and Escape close MainWindow; F toggles the window mode; a
// resize fits the picture (the 2-D view and the 3-D viewport) to the
// window's current size.
void HandleWindowEvent(const sf::Event& event);

// Re-creates MainWindow, titled "Quarrendel", in the other mode, then
// restores the scene state and fits the picture to the new window.
void ToggleWindowMode();
