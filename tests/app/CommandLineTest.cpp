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
    for (const char* part : {"--help", "--version", "BRIMOLUND_DATA_DIR", "BRIMOLUND_FPS", "level.txt", "W, A, S, D",
                             "Escape", "/usr/share/games/brimolund"})
        EXPECT_NE(HelpText().find(part), std::string::npos) << part;
}
