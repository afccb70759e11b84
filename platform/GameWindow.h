// The one window: its creation, its full-screen state (platform/FullScreen.h),
// its size, its events, the picture it shows (platform/PictureArea.h), the
// pace of its frames (platform/FramePacer.h) and the 2-D drawing that goes
// over the 3-D scene. Every screen goes through these, so the input state
// sees every event, in the picture's coordinates, and the 3-D state survives
// every 2-D draw.
#pragma once

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <functional>
#include <string>
#include <vector>

// True when an X display can be opened; SFML aborts the process otherwise.
bool DisplayAvailable();

// The window class that every window of the game carries, matching the
// desktop entry's StartupWMClass, so that docks and task switchers show the
// running game with the entry's icon and group them.
constexpr const char* WindowClassName = "Brimolund";

// (Re-)creates MainWindow at 800 x 600 x 32 with a 24-bit depth buffer, an
// 8-bit stencil and no antialiasing, resizable with a close box. Makes the
// window object on the first call; later calls re-create it in place, so
// every pointer to it stays valid. Every window made here has key repeat off
// (a held key acts once), vertical sync on where the driver has it (unless
// BRIMOLUND_FPS names a pace), the game's window class and icon
// (SetWindowIcon), and shows the picture (FitPictureToWindow); the walking
// keys are looked up by their place (platform/KeyPlaces.h).
void CreateMainWindow(const std::string& title);
void DestroyMainWindow();

// Puts the open MainWindow into full screen over the monitor it is on, or
// back to its place and size (platform/FullScreen.h); no display mode ever
// changes. The picture keeps its shape in full screen (black bars beside it)
// and is stretched over a window. The pointer goes to the middle of where
// the window is meant to lie, and GameInput has it at the picture's centre.
// The window's new size comes as a resize event once the window manager
// has done it.
void SetMainWindowFullScreen(bool fullScreen);

bool MainWindowOpen();

// The window's client size; 800 x 600 when there is no window (tests).
sf::Vector2u WindowSize();

// Fits the picture to the window's current size: the 2-D view, and the
// OpenGL viewport of the 3-D scene (with the window's context current). Done
// at every creation; the window's events call it at every resize.
void FitPictureToWindow();

// The window pixels the picture covers now (the whole 800 x 600 window when
// there is none).
sf::IntRect PictureAreaInWindow();

// True when the picture covers the whole window (no bars to clear).
bool PictureCoversWindow();

// The pixels of the window icon, kept for every window the game creates;
// set once at start-up from the game's icon picture. Empty: no icon.
void SetWindowIcon(const std::vector<sf::Uint8>& rgba, unsigned int width, unsigned int height);

// Takes the next pending event of MainWindow and folds it into GameInput,
// its pointer coordinates turned into the picture's. The events pending when
// the first is taken are handed out in order even if handling one of them
// closes or re-creates the window; then the (new) window's own. False when
// none is left. The first call after a false one starts the screen's next
// pass (InputState::BeginPass). A quit signal (platform/QuitSignals.h) is
// handed out as a close request.
bool PollWindowEvent(sf::Event& event);

// Moves the pointer to the picture point (x, y) within MainWindow and
// records it in GameInput.
void SetCursorPosition(int x, int y);

// Presents MainWindow's frame (when it is open), paces it to the display
// (FramePacer) unless told not to (a playback keeps its own time), then
// calls FramePresented, through which a test sees the order of a screen's
// steps; empty in the game.
void PresentFrame(bool paced = true);
extern std::function<void()> FramePresented;

// A pass that presents nothing waits as long as a presented frame would
// (the pacer's period; a millisecond when pacing is off), so that a screen
// that does not draw does not spin.
void WaitFrame();

// Draws a 2-D drawable into MainWindow with the OpenGL state saved and
// restored around it.
void DrawOverlay(const sf::Drawable& drawable);
