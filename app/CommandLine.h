// What the command line asks of the game. Without an argument it plays;
// --version and --help print and exit without a window or a display;
// --replay FILE plays a recorded match back in the window, --check-replay
// FILE replays one without a window and compares. Any other argument is
// ignored, as the game has always done.
#pragma once

#include <string>
#include <vector>

enum class CommandAction { Play, PrintVersion, PrintHelp, Replay, CheckReplay, Misused };

struct CommandRequest {
    CommandAction Action = CommandAction::Play;
    std::string File;  // the recording of --replay and --check-replay
    std::string Problem;  // what is wrong with a Misused line
};

// The request of the arguments after the program's name: the first of the
// options decides; --replay and --check-replay take the argument after them
// as their file (Misused when there is none); other arguments are ignored.
CommandRequest ParseCommandLine(const std::vector<std::string>& arguments);

// "brimolund <version>".
std::string VersionText(const std::string& version);

// The short usage: the options, the controls, the environment variables,
// and where the data, the recordings and level.txt are.
std::string HelpText();
