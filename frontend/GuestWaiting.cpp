#include "frontend/GuestWaiting.h"

#include "frontend/NetLobbyText.h"

#include <variant>

GuestWaiting::Step GuestWaiting::Take(const NetEvent& event)
{
    switch (event.Kind) {
    case NetEventKind::Joined: Seat = event.Seat; return {};
    case NetEventKind::Refused:
    case NetEventKind::Left: return {Next::Leave, {}, ScreenLine(event.Line)};
    case NetEventKind::Message: break;
    }
    if (const NetLobby* lobby = std::get_if<NetLobby>(&event.Message))
        Lobby = *lobby;
    else if (const NetStart* start = std::get_if<NetStart>(&event.Message))
        return {Next::Play, *start, {}};
    // A Frame or an End reaches a guest only within its own match, which
    // takes them; there is nothing else a host sends to a joined guest.
    return {};
}

void GuestWaiting::MatchEnded(const std::optional<NetLobby>& lobby)
{
    if (lobby)
        Lobby = *lobby;
    Lobby.InMatch = false;
}

std::vector<std::string> GuestWaiting::PlaceLines() const
{
    return Joined() ? GuestLobbyLines(Lobby, Seat) : std::vector<std::string>();
}

std::string GuestWaiting::StatusLine() const
{
    if (!Joined())
        return "Waiting for the host to answer...";
    if (Lobby.InMatch)
        return "A match is on: you play from the next one.";
    return "Waiting for the host to choose a map.";
}
