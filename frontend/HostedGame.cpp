/*
 * Holds a host's port and announcer between matches. Wait, called once a pass, polls NetHost and
 * turns each line reported since into the notice. It keeps the seats' lobby when it differs from
 * the one shown, and ticks the announcer with the free seats.
 */
#include "frontend/HostedGame.h"

#include "frontend/NetLobbyText.h"

namespace {

// Takes the options by value, so only this copy gets the port.
NetHostOptions OnPort(NetHostOptions options, std::uint16_t port)
{
    options.Port = port;
    return options;
}

}  // namespace

HostedGame::HostedGame(std::uint16_t port, const NetPlayOptions& options, std::function<double()> clock)
    : Net(options.Identity, OnPort(options.Host, port), Report), Latest(std::move(clock))
{
    if (Net.Listening())
        Announcer.emplace(Net.Port(), options.Identity.GameVersion, options.Lan, Report);
    Report.TakeLines();  // the opening's lines are Failure's, or the error stream's only
}

std::string HostedGame::Failure() const { return Listening() ? std::string() : ScreenLine(Report.LastLine()); }

bool HostedGame::Wait(bool leftHeld)
{
    bool changed = Latest.Update(leftHeld);
    Net.Poll();  // the seats tell the rest; no guest sends anything else between matches
    for (const std::string& line : Report.TakeLines()) {
        Latest.Show(ScreenLine(line));
        changed = true;
    }
    const NetLobby lobby = Net.Seats().Lobby();
    // Only == is used on a lobby, hence the negation; an equal lobby adds no change.
    if (!(lobby == Shown)) {
        Shown = lobby;
        changed = true;
    }
    if (Announcer)
        Announcer->Tick(Net.Seats().FreeSeats());
    return changed;
}

std::vector<std::string> HostedGame::SeatLines() const
{
    // The port line comes first, then the seat lines for the lobby last shown.
    std::vector<std::string> lines = {"You host this game on port " + std::to_string(Net.Port()) + "."};
    for (const std::string& line : HostSeatLines(Shown))
        lines.push_back(line);
    return lines;
}

std::string HostedGame::Notice() const { return Latest.Line(); }
