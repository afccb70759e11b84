// Hosting: the game's port (NetHost) and its announcement on the local
// network (LanAnnouncer), held for as long as the player hosts: from the
// menu's "Host a Game" or `--host` until "Back" on the host's map selection,
// or the end of the program. Guests are seated, and their handshakes
// answered, only while the host is polled: every pass of the host's map
// selection does so (Wait), and its matches poll it themselves. The game is
// announced only while the host waits for guests on its map selection, never
// during a match.
#pragma once

#include "frontend/NetPlay.h"
#include "frontend/ReportTee.h"
#include "frontend/ScreenNotice.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class HostedGame {
public:
    // Opens the port (options.Host with `port`); a port that cannot be
    // opened leaves a game that is not Listening, its line said on the error
    // stream and kept for the screen (Failure). The announcer is made only
    // for a game that listens.
    explicit HostedGame(std::uint16_t port, const NetPlayOptions& options = {}, std::function<double()> clock = {});
    HostedGame(const HostedGame&) = delete;
    HostedGame& operator=(const HostedGame&) = delete;

    bool Listening() const { return Net.Listening(); }
    // Why the port could not be opened, as the screen says it.
    std::string Failure() const;

    // Once a pass while the host waits for guests: takes what the guests did
    // (seats taken and freed, refusals), announces the game with its free
    // places, and lets the latest line (a guest joined, left, was refused)
    // stand for a while or until a click. True when what the screen shows
    // changed.
    bool Wait(bool leftHeld);

    // What the screen lists: the port, who joined, who is awaited.
    std::vector<std::string> SeatLines() const;
    // The latest line, while it stands (else empty).
    std::string Notice() const;

    NetHost& Host() { return Net; }
    std::uint16_t Port() const { return Net.Port(); }
    bool Announcing() const { return Announcer && Announcer->Open(); }

private:
    ReportTee Report;  // first: the host and the announcer report into it
    NetHost Net;
    std::optional<LanAnnouncer> Announcer;
    NetLobby Shown;
    ScreenNotice Latest;
};
