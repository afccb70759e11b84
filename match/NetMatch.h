// Network play's matches: the host's (match/HostedMatch.cpp) and a guest's
// (match/GuestMatch.cpp), each a live match through the one frame loop
// (match/FrameLoop.h) played ahead of what is certain (match/Rollback.h).
// Owned by the match; the front end calls them with the links it holds
// (net/NetHost.h, net/NetGuest.h).
//
// Every screen shows its own person's hands at once, as a player alone
// sees them, and the others' as they last were until their moments arrive
// (the host relays them every frame); a frame whose guesses prove wrong is
// run again from the last certain frame. The host decides what is certain:
// a frame becomes certain once every guest's moments up to its start have
// arrived, or ConfirmWindowMicros after it started (a guest's moment that
// comes later counts from the next frame not yet certain). Certain frames
// are what every machine records and compares, digest by digest: each
// guest plays the host's certain frames and leaves, saying so, if one ever
// differs.
#pragma once

#include "net/NetGuest.h"
#include "net/NetHost.h"

#include "match/FrameLoop.h"

#include <functional>
#include <optional>
#include <string>

// The live match (as RunMatch) with the host's guests: a Start to every
// seated guest before the first frame (the map, the start point, the world,
// the bullets and the random sequence as they are), every frame a Peers to
// each guest of the match, each certain frame to them with its digest, an
// End at the end (the winner and the world's digest). A guest gone is
// played on by its bot from the next frame. With no guest seated it plays as
// RunMatch does.
void RunHostedMatch(NetHost& host, float startX, float startZ, const std::string& recordAs);

// How a guest's match ended.
enum class GuestMatchEnd {
    Ended,         // the host's match ended (a winner, or the host closed it): back to waiting
    HostLeft,      // the link is over (the host left, went silent, sent what cannot be read): Line says which
    WindowClosed,  // the guest's window closed (the close box, Escape, a signal): the guest leaves
    Diverged,      // a frame or the end differed from the host's: the guest left the match and the link
    Behind,        // the guest fell too far behind the host's frames: it left the link
};

struct GuestMatchResult {
    GuestMatchEnd End = GuestMatchEnd::Ended;
    std::string Line;  // what the screen says about it, e.g. "The host has left the game."
    // The host's last word on who is there, when one came during the match
    // (a guest joined or left meanwhile; the one after the End).
    std::optional<NetLobby> Lobby;
};

// A guest's match, from the host's Start (the guest's link has just handed it
// out) to its End: the world, the bullets and the random sequence from the
// Start (the link served between the steps of the set-up, so that a slow
// set-up loses no link), the guest's place (guest.Seat()) followed by its
// camera, its moments sent every frame, the host's certain frames played as
// they come and compared, and the frames after them played ahead. The
// certain frames are recorded as every match is.
GuestMatchResult RunGuestMatch(NetGuest& guest, const NetStart& start);

// Figures of the last network match played in this process (benchmarks).
struct NetMatchFigures {
    std::uint64_t Frames = 0;       // frames drawn
    std::uint64_t Certain = 0;      // certain frames
    std::uint64_t Rollbacks = 0;    // times the match went back to its certain state
    std::uint64_t FramesRerun = 0;  // frames run again
};
extern NetMatchFigures LastNetMatchFigures;
