#include "platform/GameWindow.h"

#include "platform/SharedObjects.h"

#include <SFML/Window/Mouse.hpp>
#include <X11/Xlib.h>

#include <deque>

namespace {

// Events taken out of MainWindow but not yet handed out. Closing or
// re-creating the window (a close request, Escape, F) discards the queue
// SFML keeps for it, so every pending event is taken out before the first
// is handed out: those queued behind a close or an F are still handled, in
// order, in the same frame.
std::deque<sf::Event> PendingEvents;

}  // namespace

bool DisplayAvailable()
{
    // The probe's connection stays open for the whole run: an X server under
    // load now and then resets a connection opened right after another one
    // was closed, and SFML aborts the process when its own connection fails.
    static Display* const probe = XOpenDisplay(nullptr);
    return probe != nullptr;
}

void CreateMainWindow(const std::string& title, bool fullscreen)
{
    const sf::VideoMode mode(800, 600, 32);
    const sf::Uint32 style = fullscreen ? sf::Style::Fullscreen : (sf::Style::Resize | sf::Style::Close);
    const sf::ContextSettings settings(24, 8, 0);
    if (!MainWindow)
        MainWindow = new sf::RenderWindow(mode, title, style, settings);
    else
        MainWindow->create(mode, title, style, settings);
    GameInput->ReleaseAll();
}

void DestroyMainWindow()
{
    delete MainWindow;
    MainWindow = nullptr;
}

bool MainWindowOpen() { return MainWindow && MainWindow->isOpen(); }

sf::Vector2u WindowSize()
{
    if (!MainWindowOpen())
        return {800u, 600u};
    return MainWindow->getSize();
}

bool PollWindowEvent(sf::Event& event)
{
    if (PendingEvents.empty() && MainWindow) {
        sf::Event next{};
        while (MainWindow->pollEvent(next))
            PendingEvents.push_back(next);
    }
    if (PendingEvents.empty())
        return false;
    event = PendingEvents.front();
    PendingEvents.pop_front();
    GameInput->HandleEvent(event);
    return true;
}

void SetCursorPosition(int x, int y)
{
    if (MainWindowOpen())
        sf::Mouse::setPosition({x, y}, *MainWindow);
    GameInput->SetMousePosition(x, y);
}

std::function<void()> FramePresented;

void PresentFrame()
{
    if (!MainWindowOpen())
        return;
    MainWindow->display();
    if (FramePresented)
        FramePresented();
}

void DrawOverlay(const sf::Drawable& drawable)
{
    if (!MainWindowOpen())
        return;
    MainWindow->pushGLStates();
    MainWindow->draw(drawable);
    MainWindow->popGLStates();
}
