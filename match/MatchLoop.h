// One deathmatch on the world held in the grids, played in MainWindow until
// the match is over or the window is closed.
#pragma once

#include "match/FrameLoop.h"
#include "match/MatchFrame.h"

#include <SFML/Window/Event.hpp>

#include <functional>
#include <string>
#include <vector>

class Match;
class MatchCombatants;

// The live match: set-up, then the frame loop (match/FrameLoop.h) with the
// window and its clock as the source and the recorder as a sink.
// `recordAs` names the map for the match's recording (match/MatchRecorder.h):
// every match the game plays is recorded; a match without a name (a test's)
// is not.
void RunMatch(float startX, float startZ, const std::string& recordAs = {});


// What one finished frame of RunMatch left behind (for tests).
struct MatchFrameReport {
    int Frame = 0;              // 0 for the first frame of the match
    bool Paused = false;        // the pause state the frame ran in
    float FrameSeconds = 0.0f;  // the frame's measured duration
    std::string BannerLine;     // the line the next frame shows
};

// Seams through which a test drives RunMatch; all empty in the game. Frame
// times come through FrameTimeSource (match/FrameClock.h).
struct MatchSeams {
    // Called once the set-up is done, before the first frame: a test may
    // arrange the combatants.
    std::function<void(MatchCombatants&)> AfterSetUp;
    // Replaces PollWindowEvent as the source of the frame's events.
    std::function<bool(sf::Event&)> PollEvent;
    // Replaces the window's answer to whether it has the keyboard.
    std::function<bool()> HasFocus;
    // Called right before the frame is presented: the back buffer holds the
    // finished picture.
    std::function<void()> BeforePresent;
    // Called at the end of every frame; false leaves the frame loop.
    std::function<bool(const MatchFrameReport&)> AfterFrame;
    // Called after every frame a screen plays, alone or in network play,
    // with the match as the next picture shows it (measurements: when a
    // change of a person's hands shows).
    std::function<void(const Match&)> Played;
};
extern MatchSeams MatchTestSeams;

// The sinks that report each frame to MatchTestSeams.AfterFrame and
// MatchTestSeams.Played, those that are set; network play's sessions call
// Played themselves, with the match as they show it.
std::vector<FrameSink> MatchTestSinks(const Match* played = nullptr);

// The next window event of a match's screen: PollWindowEvent, or the test's
// source (MatchTestSeams.PollEvent).
bool PollMatchEvent(sf::Event& event);

// Every window event waiting on a match's screen (PollMatchEvent), each
// under every screen's rules (HandleWindowEvent) and kept in `taken`.
// Returns how many were presses of P or Space: the screen's own pause (or,
// in a playback, its hold).
int DrainMatchEvents(std::vector<sf::Event>& taken);

// Whether the match's window has the keyboard: MainWindow's answer, or the
// test's (MatchTestSeams.HasFocus).
bool MatchWindowHasFocus();
