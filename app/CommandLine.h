// What the command line asks of the game. Without an argument it plays;
// --version and --help print and exit without a window or a display;
// --replay FILE plays a recorded match back in the window, --check-replay
// FILE replays one without a window and compares; --host [PORT] plays
// hosting a network game, --join HOST[:PORT] plays joined to one. Any other
// argument is ignored, as the game has always done.
#pragma once

#include "net/NetAddress.h"

#include <cstdint>
#include <string>
#include <vector>

enum class CommandAction { Play, PrintVersion, PrintHelp, Replay, CheckReplay, Host, Join, Misused };

struct CommandRequest {
    CommandAction Action = CommandAction::Play;
    std::string File;  // the recording of --replay and --check-replay
    std::uint16_t Port = 0;  // the port of --host
    NetEndpoint Address;     // the host of --join
    std::string Problem;  // what is wrong with a Misused line
};

// The request of the arguments after the program's name: the first of the
// options decides; --replay and --check-replay take the argument after them
// as their file (Misused when there is none); --host takes the argument
// after it as its PORT (1..65535) unless there is none or it is another
// option ("--..."), the game's port NetDefaultPort then; --join takes the
// argument after it as HOST[:PORT] (ParseNetEndpoint, NetDefaultPort when no
// port is given); a PORT or an address that is not one is Misused, and so
// is --join without one (or with an option after it). Other arguments are ignored.
CommandRequest ParseCommandLine(const std::vector<std::string>& arguments);

// "brimolund <version>".
std::string VersionText(const std::string& version);

// The short usage: the options, the controls, the environment variables,
// and where the data, the recordings and level.txt are.
std::string HelpText();
