// The event rules every screen shares, and the switch between windowed and
// full-screen mode.
#pragma once

#include <SFML/Window/Event.hpp>

extern bool FullscreenMode;

// Close request and Escape close MainWindow; F toggles the window mode; a
// resize sets the viewport from the window's current size.
void HandleWindowEvent(const sf::Event& event);

// Re-creates MainWindow, titled "Quarrendel", in the other mode, then
// restores the scene state and the viewport.
void ToggleWindowMode();
