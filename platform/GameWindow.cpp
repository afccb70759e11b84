#include "platform/GameWindow.h"

#include "platform/FramePacer.h"
#include "platform/FullScreen.h"
#include "platform/KeyPlaces.h"
#include "platform/PictureArea.h"
#include "platform/QuitSignals.h"
#include "platform/SharedObjects.h"

#include <SFML/OpenGL.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/Window/Mouse.hpp>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Events taken out of MainWindow but not yet handed out. Closing or
// re-creating the window (a close request, Escape, F) discards the queue
// SFML keeps for it, so every pending event is taken out before the first
// is handed out: those queued behind a close or an F are still handled, in
// order, in the same frame.
std::deque<sf::Event> PendingEvents;

// A false PollWindowEvent ends a screen's pass of taking events; the next
// call begins its next pass.
bool PassEnded = true;

// Whether the window shows the picture at its own shape (full screen) or
// stretched over the whole window.
bool KeepPictureAspect = false;

std::vector<sf::Uint8> IconPixels;
sf::Vector2u IconSize;

std::unique_ptr<FramePacer> Pacer;

// Tells when the keyboard layout changes, so that the walking keys are
// looked up again.
std::unique_ptr<KeyboardLayoutWatch> LayoutWatch;

Display* ProbeDisplay()
{
    // The probe's connection stays open for the whole run: an X server under
    // load now and then resets a connection opened right after another one
    // was closed, and SFML aborts the process when its own connection fails.
    static Display* const probe = XOpenDisplay(nullptr);
    return probe;
}

// The pointer coordinates of a mouse event, from window pixels to the
// picture's, by the picture's area at the time the event is handed out.
void ToPictureCoordinates(sf::Event& event)
{
    const sf::IntRect area = PictureAreaInWindow();
    auto convert = [&area](int& x, int& y) {
        const sf::Vector2i point = WindowToPicture({x, y}, area);
        x = point.x;
        y = point.y;
    };
    if (event.type == sf::Event::MouseMoved)
        convert(event.mouseMove.x, event.mouseMove.y);
    if (event.type == sf::Event::MouseButtonPressed || event.type == sf::Event::MouseButtonReleased)
        convert(event.mouseButton.x, event.mouseButton.y);
    if (event.type == sf::Event::MouseWheelScrolled)
        convert(event.mouseWheelScroll.x, event.mouseWheelScroll.y);
}

// Runs an SFML call that may say that the driver has no vertical sync
// (software rendering: every window creation turns it off, and the game then
// asks for it); the pacer paces the frames then, so that is no news for the
// player. Whatever else SFML says goes on to its error stream.
template <typename Call>
void WithoutVerticalSyncNews(Call call)
{
    std::ostringstream said;
    std::streambuf* const previous = sf::err().rdbuf(said.rdbuf());
    call();
    sf::err().rdbuf(previous);
    std::istringstream lines(said.str());
    for (std::string line; std::getline(lines, line);)
        if (line != "Setting vertical sync not supported")
            sf::err() << line << std::endl;
}

// The display paces the frames by itself where the driver has vertical sync,
// unless BRIMOLUND_FPS names a pace of its own (0 for none at all).
bool VerticalSyncWanted() { return std::getenv("BRIMOLUND_FPS") == nullptr; }

void TakePendingEvents()
{
    if (!MainWindow)
        return;
    sf::Event next{};
    while (MainWindow->pollEvent(next))
        PendingEvents.push_back(next);
}

// Takes out every event the X server has made so far (the pointer query
// waits for its answer, which comes after them), for a change of the
// window's place and size, and drops the pointer moves among them, the
// warp's too: their window pixels were of the window as it was, and would be
// read as pixels of the new one.
void TakeEventsSoFar()
{
    (void)sf::Mouse::getPosition();
    TakePendingEvents();
    std::erase_if(PendingEvents, [](const sf::Event& event) { return event.type == sf::Event::MouseMoved; });
}

}  // namespace

bool DisplayAvailable() { return ProbeDisplay() != nullptr; }

void CreateMainWindow(const std::string& title)
{
    if (!Pacer)
        Pacer = std::make_unique<FramePacer>(ChosenFramesPerSecond(ProbeDisplay()));
    if (!LayoutWatch) {
        LayoutWatch = std::make_unique<KeyboardLayoutWatch>(ProbeDisplay());
        GameInput->SetWalkKeyNames(LookUpWalkKeyNames(ProbeDisplay()));
    }
    const sf::VideoMode mode(800, 600, 32);
    // Never SFML's full-screen style, which switches the display's mode:
    // full screen is a state of this window (SetMainWindowFullScreen).
    const sf::Uint32 style = sf::Style::Resize | sf::Style::Close;
    const sf::ContextSettings settings(24, 8, 0);
    // SFML names a window's class after the title it is created with; the
    // title proper is set after.
    WithoutVerticalSyncNews([&] {
        if (!MainWindow)
            MainWindow = new sf::RenderWindow(mode, WindowClassName, style, settings);
        else
            MainWindow->create(mode, WindowClassName, style, settings);
        MainWindow->setVerticalSyncEnabled(VerticalSyncWanted());
    });
    MainWindow->setTitle(title);
    MainWindow->setKeyRepeatEnabled(false);
    if (!IconPixels.empty())
        MainWindow->setIcon(IconSize.x, IconSize.y, IconPixels.data());
    KeepPictureAspect = false;
    FitPictureToWindow();
    GameInput->ReleaseAll();
}

void SetMainWindowFullScreen(bool fullScreen)
{
    if (!MainWindowOpen())
        return;
    KeepPictureAspect = fullScreen;
    const std::optional<ScreenRect> place = SetFullScreen(ProbeDisplay(), MainWindow->getSystemHandle(), fullScreen);
    if (place) {
        sf::Mouse::setPosition({place->X + place->Width / 2, place->Y + place->Height / 2});
        GameInput->SetMousePosition(PictureWidth / 2, PictureHeight / 2);
    }
    // Without a window manager the window has its new size already; SFML
    // knows it once it has read the X server's word of it.
    TakeEventsSoFar();
    FitPictureToWindow();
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

sf::IntRect PictureAreaInWindow() { return PictureArea(WindowSize(), KeepPictureAspect); }

bool PictureCoversWindow()
{
    const sf::IntRect area = PictureAreaInWindow();
    const sf::Vector2u size = WindowSize();
    return area.left == 0 && area.top == 0 && area.width == static_cast<int>(size.x) &&
           area.height == static_cast<int>(size.y);
}

void FitPictureToWindow()
{
    if (!MainWindowOpen())
        return;
    const sf::Vector2u size = WindowSize();
    const sf::IntRect area = PictureAreaInWindow();
    MainWindow->setView(PictureView(area, size));
    // OpenGL counts the viewport's rows from the bottom.
    MainWindow->setActive(true);
    glViewport(area.left, static_cast<GLint>(size.y) - area.top - area.height, area.width, area.height);
}

void SetWindowIcon(const std::vector<sf::Uint8>& rgba, unsigned int width, unsigned int height)
{
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4u)
        return;
    IconPixels = rgba;
    IconSize = {width, height};
    if (MainWindowOpen() && !IconPixels.empty())
        MainWindow->setIcon(width, height, IconPixels.data());
}

bool PollWindowEvent(sf::Event& event)
{
    if (PassEnded) {
        GameInput->BeginPass();
        PassEnded = false;
        if (LayoutWatch && LayoutWatch->Changed())
            GameInput->SetWalkKeyNames(LookUpWalkKeyNames(ProbeDisplay()));
    }
    if (PendingEvents.empty())
        TakePendingEvents();
    // A quit signal comes after what the window had queued.
    if (PendingEvents.empty() && MainWindowOpen() && TakeQuitRequest()) {
        sf::Event close{};
        close.type = sf::Event::Closed;
        PendingEvents.push_back(close);
    }
    if (PendingEvents.empty()) {
        PassEnded = true;
        return false;
    }
    event = PendingEvents.front();
    PendingEvents.pop_front();
    ToPictureCoordinates(event);
    GameInput->HandleEvent(event);
    return true;
}

void SetCursorPosition(int x, int y)
{
    if (MainWindowOpen())
        sf::Mouse::setPosition(PictureToWindow({x, y}, PictureAreaInWindow()), *MainWindow);
    GameInput->SetMousePosition(x, y);
}

std::function<void()> FramePresented;

void PresentFrame(bool paced)
{
    if (!MainWindowOpen())
        return;
    MainWindow->display();
    if (Pacer && paced)
        Pacer->AfterPresent();
    if (FramePresented)
        FramePresented();
}

void WaitFrame()
{
    if (Pacer && Pacer->FramesPerSecond() > 0.0)
        Pacer->AfterPresent();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DrawOverlay(const sf::Drawable& drawable)
{
    if (!MainWindowOpen())
        return;
    MainWindow->pushGLStates();
    MainWindow->draw(drawable);
    MainWindow->popGLStates();
}
