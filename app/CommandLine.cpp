/*
 * Turns the arguments into one CommandRequest. The first of --version, --help, --replay,
 * --check-replay, --host or --join decides, and any other argument before it is skipped. --host
 * and --join pass their next argument to the parsers of net/NetAddress.h, which report into a
 * stream. ProblemOf trims that report to a bare phrase, so a Misused request carries one line that
 * the entry point prefixes, ends and answers with status 2. VersionText and HelpText build the
 * printed texts, and the help quotes NetDefaultPort.
 */
#include "app/CommandLine.h"

#include "net/NetMessages.h"

#include <sstream>

namespace {

// The entry point prints Problem after its program name, followed by a hint to see --help, and
// exits with status 2.
CommandRequest Misused(const std::string& problem)
{
    CommandRequest request;
    request.Action = CommandAction::Misused;
    request.Problem = problem;
    return request;
}

// The line a parser of net/NetAddress.h said, without its program name and
// its end of line: the entry point puts them back.
std::string ProblemOf(const std::ostringstream& said)
{
    std::string problem = said.str();
    const std::string prefix = "brimolund: ";
    // Only a leading "brimolund: " is removed: a report of "brimolund: X\n" becomes "X", with no
    // prefix left to double when the entry point adds its own.
    if (problem.compare(0, prefix.size(), prefix) == 0)
        problem.erase(0, prefix.size());
    // Every trailing newline goes, while inner newlines of a longer report stay.
    while (!problem.empty() && problem.back() == '\n')
        problem.pop_back();
    return problem;
}

CommandRequest Host(const std::vector<std::string>& arguments, std::size_t at)
{
    CommandRequest request;
    request.Action = CommandAction::Host;
    request.Port = NetDefaultPort;
    // A missing argument, or one starting with "--", keeps NetDefaultPort, and Host returns
    // without looking further: "--host --join x" hosts. Only "--" is tested here, so "-5" reaches
    // the port parser, which may refuse it.
    if (at + 1 == arguments.size() || arguments[at + 1].rfind("--", 0) == 0)
        return request;
    std::ostringstream said;
    // said collects the parser's report and is used only for the Misused message.
    const std::optional<std::uint16_t> port = ParseNetPort(arguments[at + 1], said);
    if (!port)
        return Misused("--host: " + ProblemOf(said));
    request.Port = *port;
    return request;
}

CommandRequest Join(const std::vector<std::string>& arguments, std::size_t at)
{
    // No host name begins with '-': such an argument is an option.
    if (at + 1 == arguments.size() || arguments[at + 1].rfind('-', 0) == 0)
        return Misused("--join needs the host's address, HOST or HOST:PORT");
    std::ostringstream said;
    // A HOST given without ":PORT" takes NetDefaultPort.
    const std::optional<NetEndpoint> address = ParseNetEndpoint(arguments[at + 1], NetDefaultPort, said);
    if (!address)
        return Misused("--join: " + ProblemOf(said));
    CommandRequest request;
    request.Action = CommandAction::Join;
    request.Address = *address;
    return request;
}

}  // namespace

CommandRequest ParseCommandLine(const std::vector<std::string>& arguments)
{
    // The scan stops at the first recognised option: "foo --help --version" prints the help, and
    // "foo" is ignored.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        CommandRequest request;
        if (argument == "--version") {
            request.Action = CommandAction::PrintVersion;
            return request;
        }
        if (argument == "--help") {
            request.Action = CommandAction::PrintHelp;
            return request;
        }
        if (argument == "--replay" || argument == "--check-replay") {
            // Only a missing argument is refused. The next argument is taken as the file whatever
            // it is, so "--replay --help" names a file "--help".
            if (i + 1 == arguments.size())
                return Misused(argument + " needs the recording's file");
            request.Action = argument == "--replay" ? CommandAction::Replay : CommandAction::CheckReplay;
            request.File = arguments[i + 1];
            return request;
        }
        if (argument == "--host")
            return Host(arguments, i);
        if (argument == "--join")
            return Join(arguments, i);
    }
    // With no recognised option, the request is the default one, Action Play.
    return {};
}

std::string VersionText(const std::string& version) { return "brimolund " + version + "\n"; }

std::string HelpText()
{
    // The port is formatted once and put into two lines of the help, so the text follows
    // NetDefaultPort.
    const std::string port = std::to_string(NetDefaultPort);
    return "Usage: brimolund [--help | --version | --replay FILE | --check-replay FILE |\n"
           "                 --host [PORT] | --join HOST[:PORT]]\n"
           "Deathmatch against three bots on a world of blocks, alone or with up to\n"
           "three friends over the network in the bots' places.\n"
           "\n"
           "  --help               print this help and exit\n"
           "  --version            print the version and exit\n"
           "  --replay FILE        play a recorded match back in the window (P or Space\n"
           "                       pauses, Escape ends); exit 0 at its end\n"
           "  --check-replay FILE  replay a recorded match without a window and compare it\n"
           "                       with the recording: exit 0 when the same (a recording\n"
           "                       cut by a crash up to its cut), 1 when a frame differs,\n"
           "                       2 when the file is damaged or refused\n"
           "  --host [PORT]        host a network game on UDP port PORT (" + port + " when not\n"
           "                       given): the map selection lists who joins, and the\n"
           "                       game is announced on the local network while you\n"
           "                       choose a map\n"
           "  --join HOST[:PORT]   join the game hosted at HOST (a name or an IPv4\n"
           "                       address), port " + port + " unless given; wait there until\n"
           "                       the host starts a match\n"
           "  A PORT that is not 1..65535, or an address that is not one, is one line\n"
           "  and status 2. The menu's \"Play Together\" hosts and joins too, and finds\n"
           "  the games hosted on your local network.\n"
           "\n"
           "In a match: W, A, S, D walk (by their place on the keyboard: Z, Q, S, D on\n"
           "AZERTY); the left mouse button fires towards the pointer;\n"
           "the right one blasts a crater; P or Space pauses; F1 saves the world to\n"
           "level.txt; the mouse near a window edge scrolls the view while paused or\n"
           "after your death. Everywhere: F switches between a window and full screen\n"
           "(but on the join screen, where it types an f); Escape or the close box quits.\n"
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
