// Who may pause and resume a match played by several screens: a press on
// any screen pauses and resumes, presses of several screens in one frame
// count once, and a pause that a screen's window losing the keyboard began
// ends only by a press on that screen; the line under "Game Paused" says
// who paused. One screen alone plays as it always did.
#include "match/Match.h"
#include "match/MatchFrame.h"

#include "match/FrameLoop.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

sf::Event Press(sf::Keyboard::Key key)
{
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = key;
    return event;
}

sf::Event Focus(bool gained)
{
    sf::Event event{};
    event.type = gained ? sf::Event::GainedFocus : sf::Event::LostFocus;
    return event;
}

ReplayEvent PlacePause(int place) { return ReplayEvent{ReplayPlacePause, place}; }
ReplayEvent PlaceAway(int place) { return ReplayEvent{ReplayPlaceAway, place}; }

// One frame's events: place 0's window events, then the other screens'.
struct Frame {
    std::vector<sf::Event> Window;
    std::vector<ReplayEvent> Places;
    bool WindowHasFocus = true;
};

// The pause after each frame, for a match with people in every place.
std::vector<bool> PausesOver(const std::vector<Frame>& frames, std::vector<std::string>* lines = nullptr)
{
    AllocateWorldGrids();
    Match match(50.0f, 50.0f);
    std::vector<bool> paused;
    for (const Frame& frame : frames) {
        FrameRead read;
        read.Humans = ReplayAllSeats;
        read.Events = frame.Window;
        read.PlaceEvents = frame.Places;
        read.WindowHasFocus = frame.WindowHasFocus;
        match.Step(read, 0.01f, true);
        paused.push_back(match.Events.Paused);
        if (lines)
            lines->push_back(PausedByLine(match));
    }
    return paused;
}

}  // namespace

TEST(MatchPause, WhoMayPauseAndResume)
{
    struct Case {
        const char* Name;
        std::vector<Frame> Frames;
        std::vector<bool> Paused;  // after each frame
    };
    const std::vector<Case> cases = {
        {"P on the host's screen, then on a guest's", {{{Press(sf::Keyboard::P)}, {}}, {{}, {PlacePause(2)}}},
         {true, false}},
        {"a guest's press, then the host's", {{{}, {PlacePause(3)}}, {{Press(sf::Keyboard::Space)}, {}}},
         {true, false}},
        {"two screens press in one frame: paused once", {{{Press(sf::Keyboard::P)}, {PlacePause(1)}}},
         {true}},
        {"two guests press in one frame: paused once", {{{}, {PlacePause(1), PlacePause(2)}}}, {true}},
        {"a guest away: nobody else resumes it",
         {{{}, {PlaceAway(2)}}, {{Press(sf::Keyboard::P)}, {PlacePause(1)}}, {{}, {PlacePause(3)}}},
         {true, true, true}},
        {"a guest away resumes it itself", {{{}, {PlaceAway(2)}}, {{}, {PlacePause(2)}}}, {true, false}},
        {"the host away: a guest cannot resume it",
         {{{Focus(false)}, {}, false}, {{}, {PlacePause(1)}, false}, {{Press(sf::Keyboard::P)}, {}}},
         {true, true, false}},
        {"an absence while paused by a press changes nothing",
         {{{}, {PlacePause(1)}}, {{}, {PlaceAway(3)}}, {{}, {PlacePause(2)}}}, {true, true, false}},
        {"one screen's own presses keep their count: two in one frame", {{{Press(sf::Keyboard::P), Press(sf::Keyboard::P)}, {}}},
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PausesOver(c.Frames), c.Paused);
    }
}

TEST(MatchPause, TheLineUnderTheBannerSaysWhoPaused)
{
    std::vector<std::string> lines;
    PausesOver({{{}, {PlacePause(2)}}, {{}, {PlacePause(2)}}, {{}, {PlaceAway(1)}}, {{Focus(false)}, {}, false}},
               &lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Paused by Player 3", "", "Player 2 is away", "Player 2 is away"}));

    // Alone, the banner stands by itself as it always did.
    AllocateWorldGrids();
    Match alone(50.0f, 50.0f);
    FrameRead read;
    read.Events = {Press(sf::Keyboard::P)};
    alone.Step(read, 0.01f, true);
    EXPECT_TRUE(alone.Events.Paused);
    EXPECT_EQ(alone.Line, "Game Paused");
    EXPECT_EQ(PausedByLine(alone), "");
}

// A departure while paused is still said once play goes on: the notice does
// not age in a pause.
TEST(MatchPause, ADepartureDuringAPauseIsSeenAfterIt)
{
    AllocateWorldGrids();
    Match match(50.0f, 50.0f);
    FrameRead both;
    both.Humans = 0x03;
    match.Step(both, 0.01f, true);
    FrameRead pause;
    pause.Humans = 0x03;
    pause.Events = {Press(sf::Keyboard::P)};
    match.Step(pause, 0.01f, true);
    FrameRead left;  // place 1's guest gone, in a pause of ten seconds
    left.Humans = 0x01;
    for (int i = 0; i < 10; ++i)
        match.Step(left, 1.0f, true);
    EXPECT_EQ(match.Combatants.Notice, "Player 2 has left: Bot1 plays on");
    EXPECT_EQ(match.Combatants.NoticeLeft, NoticeSeconds);
    left.Events = {Press(sf::Keyboard::P)};
    match.Step(left, 1.0f, true);
    EXPECT_LT(match.Combatants.NoticeLeft, NoticeSeconds);
}
