// The steps that every front-end screen takes in each pass of its frame loop:
// handling the window's pending events by the common rules, making the
// window's context current, and drawing its background picture.
#pragma once

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <SFML/Window/Event.hpp>

#include <functional>
#include <string>

// A screen's picture from a data file (LoadPicture); a file that does not
// load gives an empty picture (one line on the error stream says why) and
// the screen works on without it.
sf::Texture LoadScreenPicture(const std::string& path);

// Takes every pending event of MainWindow, in order, through PollWindowEvent
// (so GameInput sees it) and HandleWindowEvent (close, Escape, F, resize).
// True when there was any.
bool HandleScreenEvents();

// The same, but each event goes to `screenTakes` first: an event it takes
// (true) is the screen's own and the common rules do not see it (a typed
// "f" in a text field is a letter, not the switch to full screen).
bool HandleScreenEvents(const std::function<bool(const sf::Event&)>& screenTakes);

// Makes MainWindow's OpenGL context current, when there is a window.
void MakeWindowCurrent();

// Draws the background sprite at the start of a pass. A screen does not clear
// its frame: the picture covers it, but for the bars beside a full-screen
// picture, which are cleared to black. An empty picture covers nothing, and the
// back buffer then holds whatever an earlier frame or screen left there, so
// the frame is cleared to black instead.
void DrawBackground(const sf::Sprite& background);
