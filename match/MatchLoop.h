// One deathmatch on the world held in the grids, played in MainWindow until
// the match is over or the window is closed.
#pragma once

#include <SFML/Window/Event.hpp>

#include <functional>
#include <string>

class MatchCombatants;

void RunMatch(float startX, float startZ);

// The pause state as a frame's events leave it.
struct MatchEventState {
    bool Paused = false;
    bool FocusAway = false;  // the frame's last focus event was a loss
};

// The match's own event rules on top of every screen's (HandleWindowEvent):
// a key press of P, Space or Escape flips Paused (Escape thus both closes the
// window and flips the pause); a loss or a gain of the focus is noted.
void HandleMatchEvent(const sf::Event& event, MatchEventState& state);

// Handles every event of the frame, in order; then, when the frame's last
// focus event was a loss and the window does not have the keyboard, pauses,
// as P would: the match stays paused until the player resumes it.
void HandleMatchEvents(MatchEventState& state);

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
};
extern MatchSeams MatchTestSeams;
