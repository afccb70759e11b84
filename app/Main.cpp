// Brimolund's entry point: open the shared objects, start up, hand over to
// the main menu, and tear down in the reverse order when it returns.
#include "app/StartUp.h"
#include "frontend/MainMenu.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <cstdio>

int main()
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "brimolund: cannot open the X display (is DISPLAY set?)\n");
        return 1;
    }
    OpenSharedObjects();
    SetSoundVolumes();
    StartUp();
    RunMainMenu();
    CloseSharedObjects();
    return 0;
}
