// What the command line asks: play, or print the version or the help.
#include "app/CommandLine.h"

#include "net/NetMessages.h"

#include <gtest/gtest.h>

// When no recognised option is given, the action is Play; short forms such as -v are not options,
// and among several options the first decides, so "x --help --version" prints the help.
TEST(CommandLine, VersionAndHelpOtherwisePlay)
{
    struct Case {
        std::vector<std::string> Arguments;
        CommandAction Action;
    };
    const Case cases[] = {
        {{}, CommandAction::Play},
        {{"--version"}, CommandAction::PrintVersion},
        {{"--help"}, CommandAction::PrintHelp},
        {{"--fullscreen", "level.txt"}, CommandAction::Play},  // ignored, as always
        {{"-v"}, CommandAction::Play},
        {{"x", "--help", "--version"}, CommandAction::PrintHelp},
    };
    for (const Case& c : cases) {
        // Joins the arguments with spaces so that a failing case names its command line.
        std::string line;
        for (const std::string& argument : c.Arguments)
            line += argument + ' ';
        EXPECT_EQ(ParseCommandLine(c.Arguments).Action, c.Action) << line;
    }
    // The version line is the program name, a space, the given version and a newline.
    EXPECT_EQ(VersionText("1.2.3"), "brimolund 1.2.3\n");
    // The help text names every option, environment variable and control the players need, and the
    // installed data path.
    for (const char* part : {"--help", "--version", "BRIMOLUND_DATA_DIR", "BRIMOLUND_FPS", "BRIMOLUND_RECORD", "level.txt", "W, A, S, D",
                             "Escape", "/usr/share/games/brimolund"})
        EXPECT_NE(HelpText().find(part), std::string::npos) << part;
}

TEST(CommandLine, ReplayOptionsTakeTheirFile)
{
    struct Case {
        std::vector<std::string> Arguments;
        CommandAction Action;
        std::string File;
    };
    // The word after --replay or --check-replay is always taken as the file, even when it looks
    // like an option; a missing file makes the request Misused with an empty File.
    const Case cases[] = {
        {{"--replay", "a.replay"}, CommandAction::Replay, "a.replay"},
        {{"--check-replay", "b.replay"}, CommandAction::CheckReplay, "b.replay"},
        {{"--check-replay", "--help"}, CommandAction::CheckReplay, "--help"},  // a file of that name
        {{"--replay"}, CommandAction::Misused, ""},
        {{"x", "--check-replay"}, CommandAction::Misused, ""},
    };
    for (const Case& c : cases) {
        const CommandRequest request = ParseCommandLine(c.Arguments);
        EXPECT_EQ(request.Action, c.Action) << c.Arguments.front();
        EXPECT_EQ(request.File, c.File) << c.Arguments.front();
        // A problem text is set exactly when, and only when, the action is Misused.
        EXPECT_EQ(request.Problem.empty(), c.Action != CommandAction::Misused) << c.Arguments.front();
    }
    EXPECT_NE(HelpText().find("--check-replay FILE"), std::string::npos);
    EXPECT_NE(HelpText().find("replays/"), std::string::npos);
}

TEST(CommandLine, HostTakesAPortAndJoinAnAddress)
{
    struct Case {
        std::vector<std::string> Arguments;
        CommandAction Action;
        std::uint16_t Port;
        NetEndpoint Address;
    };
    // A bare --host takes NetDefaultPort, and so does --host followed by another option; an
    // address without a port gets NetDefaultPort too, and surrounding blanks are trimmed. With
    // --help first, the invalid port 0 after --host is never examined, so there is no problem.
    const Case cases[] = {
        {{"--host"}, CommandAction::Host, NetDefaultPort, {}},
        {{"--host", "30710"}, CommandAction::Host, 30710, {}},
        {{"--host", "1"}, CommandAction::Host, 1, {}},
        {{"--host", "65535"}, CommandAction::Host, 65535, {}},
        {{"--host", "--version"}, CommandAction::Host, NetDefaultPort, {}},  // the first option decides
        {{"x", "--host", "2000", "y"}, CommandAction::Host, 2000, {}},
        {{"--join", "127.0.0.1"}, CommandAction::Join, 0, {"127.0.0.1", NetDefaultPort}},
        {{"--join", "127.0.0.1:30710"}, CommandAction::Join, 0, {"127.0.0.1", 30710}},
        {{"--join", "game-host.lan:9"}, CommandAction::Join, 0, {"game-host.lan", 9}},
        {{"--join", " box "}, CommandAction::Join, 0, {"box", NetDefaultPort}},
        {{"--help", "--host", "0"}, CommandAction::PrintHelp, 0, {}},
    };
    for (const Case& c : cases) {
        const CommandRequest request = ParseCommandLine(c.Arguments);
        EXPECT_EQ(request.Action, c.Action) << c.Arguments.back();
        // Port is compared only for Host and Address only for Join, so the 0 and {} in the other
        // rows are not checked.
        if (c.Action == CommandAction::Host) {
            EXPECT_EQ(request.Port, c.Port) << c.Arguments.back();
        }
        if (c.Action == CommandAction::Join) {
            EXPECT_EQ(request.Address, c.Address) << c.Arguments.back();
        }
        EXPECT_EQ(request.Problem, "") << c.Arguments.back();
    }
}

TEST(CommandLine, APortOrAnAddressThatIsNotOneIsMisused)
{
    // The entry point says "brimolund: <problem> (see --help)" and exits 2.
    struct Case {
        std::vector<std::string> Arguments;
        std::string Problem;
    };
    // Problems are matched as substrings. A number too large for any port is reported as out of
    // range, not as not a number, while a sign makes "-5" not a number. Addresses beginning with
    // '-', with an IPv6 bracket or with other characters are refused.
    const Case cases[] = {
        {{"--host", "0"}, "--host: \"0\" is not a port: the port 0 is not in 1..65535"},
        {{"--host", "65536"}, "--host: \"65536\" is not a port: the port 65536 is not in 1..65535"},
        {{"--host", "99999999999999999999"}, "not in 1..65535"},
        {{"--host", "-5"}, "--host: \"-5\" is not a port: the port \"-5\" is not a number"},
        {{"--host", "abc"}, "is not a number"},
        {{"--host", ""}, "--host: \"\" is not a port: no port"},
        {{"--join"}, "--join needs the host's address, HOST or HOST:PORT"},
        {{"--join", "--host"}, "--join needs the host's address"},  // no host name begins so
        {{"--join", "-x.lan"}, "--join needs the host's address"},
        {{"--join", "host:0"}, "not in 1..65535"},
        {{"--join", "host:"}, "no port after the ':'"},
        {{"--join", "[::1]:30610"}, "IPv6"},
        {{"--join", "a;rm -rf ~"}, "only letters, digits, '-' and '.'"},
        {{"--join", ""}, "no address"},
    };
    for (const Case& c : cases) {
        const CommandRequest request = ParseCommandLine(c.Arguments);
        EXPECT_EQ(request.Action, CommandAction::Misused) << c.Arguments.back();
        // Each problem must fit on one line and must not begin with the program name; rfind with
        // position 0 finds only a prefix.
        EXPECT_NE(request.Problem.find(c.Problem), std::string::npos) << request.Problem;
        EXPECT_EQ(request.Problem.find('\n'), std::string::npos) << "one line: " << request.Problem;
        EXPECT_NE(request.Problem.rfind("brimolund:", 0), 0u) << "the entry point names the program";
    }
    for (const char* part : {"--host [PORT]", "--join HOST[:PORT]", "30610", "1..65535", "Play Together"})
        EXPECT_NE(HelpText().find(part), std::string::npos) << part;
}
