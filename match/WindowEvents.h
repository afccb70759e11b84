// The event rules every screen shares, and the switch between windowed and
// full-screen mode.
#pragma once

#include <SFML/Window/Event.hpp>

#include <string>

extern bool FullscreenMode;

// Close request and Escape close MainWindow; F toggles the window mode; a
// resize fits the picture (the 2-D view and the 3-D viewport) to the
// window's current size.
void HandleWindowEvent(const sf::Event& event);

// Switches MainWindow, now titled "Quarrendel" (or the title a screen keeps,
// KeepWindowTitle), between a window and full screen over the monitor it is
// on (platform/GameWindow.h), in place: no display mode changes, and leaving
// full screen gives the window back its place and size. A closed window (a
// close request handled earlier in the same frame) is created again, with the
// scene state, in the new mode.
void ToggleWindowMode();

// Titles MainWindow `title` now and at every F from now on (a playback's
// "Quarrendel (replay)"); an empty title gives F back its "Quarrendel".
void KeepWindowTitle(const std::string& title);
