/*
 * Turns a lobby's seat bits, a heard announcement and a report line into the words the network
 * screens show. Every seat is named through PlaceName, and SeatTaken reads one bit of
 * NetLobby::Taken per guest seat.
 */
#include "frontend/NetLobbyText.h"

#include <cctype>

namespace {

// Guest seat n is bit n-1: seat 1 tests mask 1, seat 3 tests mask 4.
bool SeatTaken(const NetLobby& lobby, int seat) { return (lobby.Taken & (1u << (seat - 1))) != 0; }

}  // namespace

// Seat numbers are shown one higher, so seat 2 is "Player 3".
std::string PlaceName(int seat) { return seat == NetHostSeat ? "Player" : "Player " + std::to_string(seat + 1); }

std::vector<std::string> GuestLobbyLines(const NetLobby& lobby, int mySeat)
{
    std::vector<std::string> lines = {PlaceName(NetHostSeat) + " (the host)"};
    // The guest's own seat is listed even before the lobby marks it taken.
    for (int seat = 1; seat <= NetMaxGuests; ++seat)
        if (SeatTaken(lobby, seat) || seat == mySeat)
            lines.push_back(PlaceName(seat) + (seat == mySeat ? " (you)" : ""));
    return lines;
}

std::vector<std::string> HostSeatLines(const NetLobby& lobby)
{
    std::vector<std::string> lines;
    std::string waiting;
    for (int seat = 1; seat <= NetMaxGuests; ++seat) {
        if (SeatTaken(lobby, seat))
            lines.push_back(PlaceName(seat) + " joined");
        else
            waiting += (waiting.empty() ? "" : ", ") + PlaceName(seat);
    }
    // The free seats gathered above form one comma-separated line, such as "Player 3, Player 4"
    // when seats 2 and 3 are free.
    if (!waiting.empty())
        lines.push_back("Waiting for players: " + waiting);
    return lines;
}

LanGameRow DescribeLanGame(const LanGame& game, const std::string& ourVersion)
{
    const LanAnnouncement& announced = game.Announced;
    LanGameRow row;
    row.Endpoint = {game.Address, announced.Port};
    row.Address = game.Address + ":" + std::to_string(announced.Port);
    // Protocol is checked before version and fullness, so a full game of another protocol reads as
    // another version; only the last branch is joinable.
    if (announced.Protocol != NetProtocolVersion) {
        row.Detail = "another version: protocol " + std::to_string(announced.Protocol);
    } else if (announced.GameVersion != ourVersion) {
        row.Detail = "another version: " + (announced.GameVersion.empty() ? "unnamed" : announced.GameVersion);
    } else if (announced.FreeSeats == 0) {
        row.Detail = "full, version " + announced.GameVersion;
    } else {
        const int free = announced.FreeSeats;
        row.Detail = std::to_string(free) + (free == 1 ? " place" : " places") + " free, version " +
                     announced.GameVersion;
        row.Joinable = true;
    }
    return row;
}

std::string ScreenLine(const std::string& reportLine)
{
    static const std::string Prefix = "brimolund: ";
    std::string line = reportLine.compare(0, Prefix.size(), Prefix) == 0 ? reportLine.substr(Prefix.size()) : reportLine;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    if (line.empty())
        return line;
    // The char goes through unsigned char because toupper needs a value that fits in one.
    line.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(line.front())));
    const char last = line.back();
    if (last != '.' && last != '!' && last != '?')
        line += '.';
    return line;
}
