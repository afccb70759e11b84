// Brimolund's entry point: open the shared objects, start up, hand over to
// the first screen, and tear down in the reverse order when it returns.
#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "app/StartUp.h"

#include <SFML/Window/Event.hpp>

#include <cstdio>

namespace {

// Stands in for the main menu: runs until the window is closed or Escape.
void RunFirstScreen()
{
    while (MainWindowOpen()) {
        sf::Event event;
        while (PollWindowEvent(event)) {
            if (event.type == sf::Event::Closed ||
                (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape))
                MainWindow->close();
        }
        MainWindow->setActive(true);
        MainWindow->clear();
        MainWindow->display();
    }
}

}  // namespace

int main()
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "brimolund: cannot open the X display (is DISPLAY set?)\n");
        return 1;
    }
    OpenSharedObjects();
    SetSoundVolumes();
    StartUp();
    RunFirstScreen();
    CloseSharedObjects();
    return 0;
}
