#include "match/WindowEvents.h"

#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <string>

bool FullscreenMode = false;

namespace {

constexpr const char* RecreatedTitle = "Quarrendel";

// The title F gives the window, when a screen has chosen its own.
std::string KeptTitle;

}  // namespace

void KeepWindowTitle(const std::string& title)
{
    KeptTitle = title;
    if (MainWindowOpen() && !title.empty())
        MainWindow->setTitle(title);
}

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
    const std::string title = KeptTitle.empty() ? RecreatedTitle : KeptTitle;
    if (MainWindowOpen()) {
        MainWindow->setTitle(title);
    } else {
        CreateMainWindow(title);
        // The new context starts from OpenGL's defaults.
        MainWindow->setActive(true);
        SetupScene();
    }
    SetMainWindowFullScreen(FullscreenMode);
}
