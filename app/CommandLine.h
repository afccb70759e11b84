// What the command line asks of the game. Without an argument it plays;
// --version and --help print and exit without a window or a display; any
// other argument is ignored, as the game has always done.
#pragma once

#include <string>
#include <vector>

enum class CommandAction { Play, PrintVersion, PrintHelp };

struct CommandRequest {
    CommandAction Action = CommandAction::Play;
};

// The request of the arguments after the program's name: the first of
// --version and --help decides; other arguments are ignored.
CommandRequest ParseCommandLine(const std::vector<std::string>& arguments);

// "brimolund <version>".
std::string VersionText(const std::string& version);

// The short usage: the options, the controls, the environment variables,
// and where the data and level.txt are.
std::string HelpText();
