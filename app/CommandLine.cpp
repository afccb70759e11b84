#include "app/CommandLine.h"

CommandRequest ParseCommandLine(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == "--version")
            return {CommandAction::PrintVersion};
        if (argument == "--help")
            return {CommandAction::PrintHelp};
    }
    return {};
}

std::string VersionText(const std::string& version) { return "brimolund " + version + "\n"; }

std::string HelpText()
{
    return "Usage: brimolund [--help | --version]\n"
           "Deathmatch against three bots on a world of blocks.\n"
           "\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "In a match: W, A, S, D walk; the left mouse button fires towards the pointer;\n"
           "the right one blasts a crater; P or Space pauses; F1 saves the world to\n"
           "level.txt; the mouse near a window edge scrolls the view while paused or\n"
           "after your death. Everywhere: F switches between a window and full screen;\n"
           "Escape or the close box quits.\n"
           "\n"
           "Environment:\n"
           "  BRIMOLUND_DATA_DIR  read the data files from this directory instead\n"
           "  BRIMOLUND_FPS       frames a second at most (0: no limit); the display's\n"
           "                      refresh rate by default\n"
           "\n"
           "Data: the installed files in ../share/games/brimolund beside the program\n"
           "(/usr/share/games/brimolund for the package). F1 writes level.txt into the\n"
           "directory the game was started from.\n";
}
