// The steps that every front-end screen takes in each pass of its frame loop:
// handling the window's pending events by the common rules, making the
// window's context current, and drawing its background picture.
#pragma once

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <string>

// A screen's picture from a data file (LoadPicture); a file that does not
// load gives an empty picture (one line on the error stream says why) and
// the screen works on without it.
sf::Texture LoadScreenPicture(const std::string& path);

// Takes every pending event of MainWindow, in order, through PollWindowEvent
// (so GameInput sees it) and HandleWindowEvent (close, Escape, F, resize).
// True when there was any.
bool HandleScreenEvents();

// Makes MainWindow's OpenGL context current, when there is a window.
void MakeWindowCurrent();

// Draws the background sprite at the start of a pass. A screen does not clear
// its frame: the picture covers it, but for the bars beside a full-screen
// picture, which are cleared to black. An empty picture covers nothing, and the
// back buffer then holds whatever an earlier frame or screen left there, so
// the frame is cleared to black instead.
void DrawBackground(const sf::Sprite& background);
