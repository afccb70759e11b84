// The steps of a match's frame that the live match, the playback of a
// recording and its check share, so that the three advance a match the same
// way: the match's event rules, the picture, and the simulation. Owned by the
// match.
#pragma once

#include "match/WindowPresence.h"

#include <SFML/Graphics/Text.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <vector>

class BloomEffect;
class MatchCombatants;

// The pause state as a frame's events leave it, and the events that changed
// or could change the match (what a recording keeps).
//
// Who paused matters in network play: a pause that a screen's window losing
// the keyboard began (an away-pause) ends only by a press on that screen, so
// that nobody can resume a match for a player who is not looking; any other
// pause ends by a press on any screen. Presses of several screens in one
// frame count once: they all meant the same thing.
struct MatchEventState {
    bool Paused = false;
    int PausedBy = -1;               // the place whose press or absence paused (while Paused)
    bool AwayPause = false;          // paused by PausedBy's window losing the keyboard
    bool FocusAway = false;          // the frame's last focus event was a loss
    bool PlaceToggled = false;       // a press of another screen already counted in this frame
    WindowPresence Presence;         // whether the player is at the window, over the frames
    std::vector<sf::Event> Handled;  // close requests, key presses, focus, resizes, the pointer leaving and entering
};

// The match's own rules for one event of the window of place 0 (the window's
// are HandleWindowEvent's): a key press of P, Space or Escape flips Paused,
// unless another place's away-pause holds it; a loss or a gain of the focus
// is noted; the focus and the pointer leaving or entering the window move
// Presence. The event is kept in Handled when it is of a kind a recording
// keeps.
void ApplyMatchEvent(const sf::Event& event, MatchEventState& state);

// After the frame's events: a frame whose last focus event was a loss pauses
// (an away-pause of place 0), unless the window still has the keyboard (a
// window manager's grab during a click), which is kept as a regain of the
// focus, so that a recording needs no window to tell.
void SettleFocus(MatchEventState& state, bool windowHasFocus);

// Another screen's press or absence (ReplayPlacePause, ReplayPlaceAway with
// the place as Code), after the window's events: a press flips Paused as
// place 0's would, unless a press already counted in this frame; an absence
// pauses a running match. Other events change nothing.
void ApplyPlaceEvent(std::uint8_t type, int place, MatchEventState& state);

// The camera of a match's start: the default one, its eye at (100, 0, 100),
// so the first frame looks at the origin.
void ResetMatchCamera();

// The picture of a frame, bottom to top, into the back buffer, unpresented:
// the world, the combatants, the effect, the banner and, under it, `under`
// (who paused); false, with nothing drawn, when the window is closed
// (nothing drawn after the close would be seen).
bool DrawMatchFrame(MatchCombatants& combatants, BloomEffect& bloom, const sf::Text& banner,
                    const sf::Text* under = nullptr);


// The effect file of every match.
constexpr const char* MatchEffectFile = "bloom.sfx";
