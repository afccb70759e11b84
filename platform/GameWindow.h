// The one window: its creation, its size, its events and the 2-D drawing
// that goes over the 3-D scene. Every screen goes through these, so the input
// state sees every event and the 3-D state survives every 2-D draw.
#pragma once

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <functional>
#include <string>

// True when an X display can be opened; SFML aborts the process otherwise.
bool DisplayAvailable();

// (Re-)creates MainWindow at 800 x 600 x 32 with a 24-bit depth buffer, an
// 8-bit stencil and no antialiasing, full-screen or resizable with a close
// box. Makes the window object on the first call; later calls re-create it in
// place, so every pointer to it stays valid.
void CreateMainWindow(const std::string& title, bool fullscreen);
void DestroyMainWindow();

bool MainWindowOpen();

// The window's client size; 800 x 600 when there is no window (tests).
sf::Vector2u WindowSize();

// Takes the next pending event of MainWindow and folds it into GameInput.
// The events pending when the first is taken are handed out in order even if
// handling one of them closes or re-creates the window; then the (new)
// window's own. False when none is left.
bool PollWindowEvent(sf::Event& event);

// Moves the pointer within MainWindow and records it in GameInput.
void SetCursorPosition(int x, int y);

// Presents MainWindow's frame (when it is open), then calls FramePresented,
// through which a test sees the order of a screen's steps; empty in the game.
void PresentFrame();
extern std::function<void()> FramePresented;

// Draws a 2-D drawable into MainWindow with the OpenGL state saved and
// restored around it.
void DrawOverlay(const sf::Drawable& drawable);
