#include "app/CommandLine.h"

CommandRequest ParseCommandLine(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--version")
            return {CommandAction::PrintVersion, {}, {}};
        if (argument == "--help")
            return {CommandAction::PrintHelp, {}, {}};
        if (argument == "--replay" || argument == "--check-replay") {
            if (i + 1 == arguments.size())
                return {CommandAction::Misused, {}, argument + " needs the recording's file"};
            return {argument == "--replay" ? CommandAction::Replay : CommandAction::CheckReplay, arguments[i + 1], {}};
        }
    }
    return {};
}

std::string VersionText(const std::string& version) { return "brimolund " + version + "\n"; }

std::string HelpText()
{
    return "Usage: brimolund [--help | --version | --replay FILE | --check-replay FILE]\n"
           "Deathmatch against three bots on a world of blocks.\n"
           "\n"
           "  --help               print this help and exit\n"
           "  --version            print the version and exit\n"
           "  --replay FILE        play a recorded match back in the window (P or Space\n"
           "                       pauses, Escape ends); exit 0 at its end\n"
           "  --check-replay FILE  replay a recorded match without a window and compare it\n"
           "                       with the recording: exit 0 when the same (a recording\n"
           "                       cut by a crash up to its cut), 1 when a frame differs,\n"
           "                       2 when the file is damaged or refused\n"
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
           "  BRIMOLUND_RECORD    0: record no match (matches are recorded by default)\n"
           "\n"
           "Data: the installed files in ../share/games/brimolund beside the program\n"
           "(/usr/share/games/brimolund for the package). F1 writes level.txt into the\n"
           "directory the game was started from. Every match is recorded into\n"
           "$XDG_STATE_HOME/brimolund/replays/ (~/.local/state/brimolund/replays/ when\n"
           "XDG_STATE_HOME is unset); the newest 20 of at least 10 s of play are kept,\n"
           "and the newest 20 shorter ones.\n";
}
