// What the command line asks: play, or print the version or the help.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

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
        std::string line;
        for (const std::string& argument : c.Arguments)
            line += argument + ' ';
        EXPECT_EQ(ParseCommandLine(c.Arguments).Action, c.Action) << line;
    }
    EXPECT_EQ(VersionText("1.2.3"), "brimolund 1.2.3\n");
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
        EXPECT_EQ(request.Problem.empty(), c.Action != CommandAction::Misused) << c.Arguments.front();
    }
    EXPECT_NE(HelpText().find("--check-replay FILE"), std::string::npos);
    EXPECT_NE(HelpText().find("replays/"), std::string::npos);
}
