// What a host (NetHost) or a guest (NetGuest) hands its caller from each
// Poll, and how a side names itself to the other. Owned by the net library.
#pragma once

#include "net/NetMessages.h"

#include <string>

// Who a side is: the game's version and the build that made it (ThisBuild()).
// A host takes only guests of its own version and build: their matches
// would differ otherwise.
struct NetIdentity {
    std::string GameVersion;
    std::string Build;
};

enum class NetEventKind : std::uint8_t {
    Joined,   // host: a guest took Seat; guest: the host seated us in Seat
    Message,  // a message from Seat's guest (host), or from the host (guest, Seat 0)
    Left,     // host: Seat's guest is gone, its seat free; guest: the link to the host is over
    Refused,  // guest: the host refused us (Message holds its Refused)
};

// Why a link ended.
enum class NetLeaveReason : std::uint8_t {
    Closed,     // the host ended the game
    Left,       // the guest left
    TimedOut,   // silent for the timeout (5 s), or never answered
    Diverged,   // the guest's match differed from the host's
    Malformed,  // it sent what the protocol does not allow: dropped
    Behind,     // it took so little of what was sent that the queue for it passed its bound
};

struct NetEvent {
    NetEventKind Kind = NetEventKind::Message;
    int Seat = 0;
    NetMessage Message;                            // Message, Refused
    NetLeaveReason Why = NetLeaveReason::Left;     // Left
    std::string Line;                              // Left, Refused: the line said on the report stream
};

// What a side's socket carried since it opened: ENet's datagrams, headers
// and acknowledgements included, UDP's and IP's 28 bytes a datagram not.
struct NetTraffic {
    std::uint64_t SentBytes = 0;
    std::uint64_t SentDatagrams = 0;
    std::uint64_t ReceivedBytes = 0;
    std::uint64_t ReceivedDatagrams = 0;
};
