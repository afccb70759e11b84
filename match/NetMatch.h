// Network play's matches, through the match's one frame loop: the host's
// (the live match, with its guests' input taken in and every frame sent to
// them) and a guest's (the host's frames as the source, the guest's own
// window as the view). Owned by the match; the front end calls them with the
// links it holds (net/NetHost.h, net/NetGuest.h).
#pragma once

#include "net/NetGuest.h"
#include "net/NetHost.h"

#include "match/FrameLoop.h"

#include <functional>
#include <optional>
#include <string>

// The live match (RunMatch) with the host's guests: a Start to every seated
// guest before the first frame (the map, the start point, the world and the
// bullets as the recording keeps them); each frame the guests' newest input
// and pause presses taken in, a guest gone played on by its bot from that
// frame; every frame sent to the guests of the match with its digest; an
// End at the end. With no guest seated it is exactly RunMatch.
void RunHostedMatch(NetHost& host, float startX, float startZ, const std::string& recordAs);

// How a guest's match ended.
enum class GuestMatchEnd {
    Ended,         // the host's match ended (a winner, or the host closed it): back to waiting
    HostLeft,      // the host left or went silent: the link is over
    WindowClosed,  // the guest's window closed (the close box, Escape, a signal): the guest leaves
    Diverged,      // a frame differed from the host's: the guest left the match and the link
};

struct GuestMatchResult {
    GuestMatchEnd End = GuestMatchEnd::Ended;
    std::string Line;  // what the screen says about it, e.g. "The host has left the game."
    // The host's last word on who is there, when one came during the match
    // (a guest joined or left meanwhile; the one after the End).
    std::optional<NetLobby> Lobby;
};

// A guest's match, from the host's Start (the guest's link has just handed it
// out) to its End: the world and the bullets from the Start, the guest's
// place (guest.Seat()) followed by its camera, its own input and pause
// presses sent every frame, the host's frames played as they come (several
// at once without drawing when behind, never slower than the host), each
// compared with the host's digest. The match is recorded as every match is.
GuestMatchResult RunGuestMatch(NetGuest& guest, const NetStart& start);

// Told of every frame a guest's match plays (tests and measurements: when a
// change of the guest's own input comes back in a frame); empty in the game.
extern std::function<void(const FrameDone&)> GuestFrameWatch;
