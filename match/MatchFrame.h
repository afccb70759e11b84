// The steps of a match's frame that the live match, the playback of a
// recording and its check share, so that the three advance a match the same
// way: the match's event rules, the picture, and the simulation. Owned by the
// match.
#pragma once

#include "match/WindowPresence.h"

#include <SFML/Graphics/Text.hpp>
#include <SFML/Window/Event.hpp>

#include <vector>

class BloomEffect;
class MatchCombatants;

// The pause state as a frame's events leave it, and the events that changed
// or could change the match (what a recording keeps).
struct MatchEventState {
    bool Paused = false;
    bool FocusAway = false;          // the frame's last focus event was a loss
    WindowPresence Presence;         // whether the player is at the window, over the frames
    std::vector<sf::Event> Handled;  // close requests, key presses, focus, resizes, the pointer leaving and entering
};

// The match's own rules for one event (the window's are HandleWindowEvent's):
// a key press of P, Space or Escape flips Paused; a loss or a gain of the
// focus is noted; the focus and the pointer leaving or entering the window
// move Presence. The event is kept in Handled when it is of a kind a
// recording keeps.
void ApplyMatchEvent(const sf::Event& event, MatchEventState& state);

// After the frame's events: a frame whose last focus event was a loss pauses,
// as P would, unless the window still has the keyboard (a window manager's
// grab during a click), which is kept as a regain of the focus, so that a
// recording needs no window to tell.
void SettleFocus(MatchEventState& state, bool windowHasFocus);

// The camera of a match's start: the default one, its eye at (100, 0, 100),
// so the first frame looks at the origin.
void ResetMatchCamera();

// The picture of a frame, bottom to top, into the back buffer, unpresented;
// false, with nothing drawn, when the window is closed (nothing drawn after
// the close would be seen).
bool DrawMatchFrame(MatchCombatants& combatants, BloomEffect& bloom, const sf::Text& banner);

// The simulation's part of a frame, after its events and its picture: the
// dead are parked (as drawing them does, so that a frame with no picture
// advances the same), the camera follows or scrolls (by the pointer only
// while `playerThere`, Presence.PlayerThere()), and unless paused the
// combatants are updated, the hits resolved and the winner checked. Leaves
// on `banner` the line the next frame shows; true when the match is over.
bool AdvanceMatch(MatchCombatants& combatants, bool paused, bool playerThere, float frameSeconds, sf::Text& banner);

// The place whose winner's line the banner shows ("Player Wins" 0, "Bot2
// Wins" and "Player 3 Wins" 2), or -1 for any other line.
int WinnerOnBanner(const sf::Text& banner);

// The effect file of every match.
constexpr const char* MatchEffectFile = "bloom.sfx";
