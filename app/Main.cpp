// Brimolund's entry point: answer --version and --help, check or play back a
// recorded match, or open the shared objects, start up, hand over to the
// main menu (hosting or joining first for --host and --join), and tear down
// in the reverse order when it returns.
#include "app/CommandLine.h"
#include "app/ReplayCommands.h"
#include "app/StartUp.h"
#include "frontend/MainMenu.h"
#include "platform/GameWindow.h"
#include "platform/QuitSignals.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Prints to the standard output; a text that could not be written (a full
// disk, a closed pipe) is a failure.
int PrintText(const std::string& text)
{
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const CommandRequest request = ParseCommandLine(arguments);
    switch (request.Action) {
    case CommandAction::PrintVersion: return PrintText(VersionText(BRIMOLUND_VERSION));
    case CommandAction::PrintHelp: return PrintText(HelpText());
    case CommandAction::Misused: std::fprintf(stderr, "brimolund: %s (see --help)\n", request.Problem.c_str()); return 2;
    case CommandAction::CheckReplay: return CheckReplayFile(request.File, std::cout, std::cerr);
    case CommandAction::Replay: InstallQuitSignals(); return PlayReplayFile(request.File);
    case CommandAction::Play:
    case CommandAction::Host:
    case CommandAction::Join: break;
    }
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "brimolund: cannot open the X display (is DISPLAY set?)\n");
        return 1;
    }
    InstallQuitSignals();
    OpenSharedObjects();
    SetSoundVolumes();
    StartUp();
    MenuStart start;
    if (request.Action == CommandAction::Host) {
        start.Take = MenuStart::Path::Host;
        start.Port = request.Port;
    } else if (request.Action == CommandAction::Join) {
        start.Take = MenuStart::Path::Join;
        start.Address = request.Address;
    }
    RunMainMenu(start);
    CloseSharedObjects();
    return 0;
}
