// A screen's own hands as moments (net/NetMessages.h NetMoment), for
// network play: what a moment says, when a frame has one to say, and what
// a frame's window events say of the pause and of the player's absence.
// Owned by network play's matches.
#pragma once

#include "match/Rollback.h"

#include "net/NetMessages.h"

#include <SFML/Window/Event.hpp>

#include <optional>
#include <vector>

// A stamp of the match's clock as a message carries it (0 up to MaxNetStamp).
std::uint64_t StampOf(MatchMicros at);

// A person's own moment of a frame, when it says anything new: the input
// changed (the pointer only while the fire button is held: it aims nothing
// otherwise), or the window's pause keys were pressed, or it lost the
// keyboard.
class OwnMoments {
public:
    std::optional<NetMoment> Note(MatchMicros at, const ReplayInput& input, int presses, bool away);

private:
    bool Noted = false;
    ReplayInput Last;
};

// Whether this frame's window events leave the window without the keyboard
// (its last focus event a loss that holds): the screen's player went away.
bool WentAway(const std::vector<sf::Event>& events, bool hasFocus);

// The presses of P, Space and Escape, the match's pause keys, among them.
int PauseKeys(const std::vector<sf::Event>& events);
