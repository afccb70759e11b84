#include "match/WindowEvents.h"

#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

bool FullscreenMode = false;

namespace {

constexpr const char* RecreatedTitle = "Quarrendel";

}  // namespace

void HandleWindowEvent(const sf::Event& event)
{
    if (!MainWindow)
        return;
    if (event.type == sf::Event::Closed)
        MainWindow->close();
    if (event.type == sf::Event::KeyPressed) {
        if (event.key.code == sf::Keyboard::Escape)
            MainWindow->close();
        if (event.key.code == sf::Keyboard::F)
            ToggleWindowMode();
    }
    // The window's current size, not the one in the event: later resizes may
    // already be queued behind this one.
    if (event.type == sf::Event::Resized && MainWindowOpen())
        FitPictureToWindow();
}

void ToggleWindowMode()
{
    FullscreenMode = !FullscreenMode;
    if (MainWindowOpen()) {
        MainWindow->setTitle(RecreatedTitle);
    } else {
        CreateMainWindow(RecreatedTitle);
        // The new context starts from OpenGL's defaults.
        MainWindow->setActive(true);
        SetupScene();
    }
    SetMainWindowFullScreen(FullscreenMode);
}
