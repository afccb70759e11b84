// The words of the network screens: who is in a game, how a game heard on
// the local network is listed, and the network's report lines as a screen
// shows them. Pure logic, no window.
#pragma once

#include "net/LanGames.h"
#include "net/NetAddress.h"
#include "net/NetMessages.h"

#include <string>
#include <vector>

// The name of a place: "Player" for the host's (seat 0), "Player 2" to
// "Player 4" for the guests' seats 1 to 3, as the match names them.
std::string PlaceName(int seat);

// A guest's waiting screen: the host first, "Player (the host)", then each
// taken seat in order, the guest's own marked "(you)".
std::vector<std::string> GuestLobbyLines(const NetLobby& lobby, int mySeat);

// The host's map selection: "Player 2 joined" for each taken seat in order,
// then, while a seat is free, "Waiting for players: Player 3, Player 4".
std::vector<std::string> HostSeatLines(const NetLobby& lobby);

// A game heard on the local network as the join screen lists it: the
// address to join ("192.168.1.20:30610"), what the player needs to know
// ("2 places free, version 0.1.0"; "full"; "another version: 0.2.0"), and
// whether joining it can work (same protocol and version, a place free).
struct LanGameRow {
    NetEndpoint Endpoint;
    std::string Address;
    std::string Detail;
    bool Joinable = false;
};
LanGameRow DescribeLanGame(const LanGame& game, const std::string& ourVersion);

// A report line ("brimolund: the host at 127.0.0.1:30610 closed the game")
// as a screen says it: without the program's name, a capital first letter,
// and a full stop unless it ends in one.
std::string ScreenLine(const std::string& reportLine);
