// Games hosted on the local network, found without an address: a host that
// waits for guests announces its game once a second in a small datagram to
// the discovery port (LanAnnouncer), and a join screen listens on that port
// while it is open and keeps the games heard from in the last 3 seconds
// (LanListener). Owned by the host path and the join screen respectively,
// each only while it needs the socket; driven from the frame loop, never
// waiting. The datagram's layout is in docs/network-protocol.md.
//
// An announcement is untrusted like any packet: it goes through
// ReadLanAnnouncement, a listener reads at most MaxLanDatagramsPerPoll a
// frame and keeps at most MaxLanGames games.
#pragma once

#include "net/NetLibrary.h"
#include "net/NetMessages.h"

#include <enet/enet.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

// An announcement's fields. Its layout stays the same in every protocol
// version, so that a join screen can show a game of another version as such.
struct LanAnnouncement {
    std::uint16_t Protocol = NetProtocolVersion;
    std::uint16_t Port = NetDefaultPort;  // the host's game port, 1..65535
    std::uint8_t FreeSeats = 0;           // 0..3
    std::string GameVersion;              // up to 32 printable ASCII characters
    bool operator==(const LanAnnouncement&) const = default;
};

constexpr std::size_t MaxLanAnnouncementBytes = 4 + 2 + 2 + 1 + 1 + MaxReplayVersionLength;

// The datagram of an announcement within its bounds, and its one reader: the
// announcement, or the one-line reason it is refused.
std::vector<std::uint8_t> WriteLanAnnouncement(const LanAnnouncement& announcement);
struct LanRead {
    std::optional<LanAnnouncement> Announcement;
    std::string Problem;
};
LanRead ReadLanAnnouncement(const std::uint8_t* data, std::size_t size);

using LanClock = std::chrono::steady_clock;
constexpr auto LanAnnounceInterval = std::chrono::seconds(1);
constexpr auto LanGameLifetime = std::chrono::seconds(3);
constexpr std::size_t MaxLanGames = 16;
constexpr int MaxLanDatagramsPerPoll = 64;

struct LanOptions {
    std::uint16_t DiscoveryPort = NetDiscoveryPort;
    // Tests: announce to 127.0.0.1 only and listen there only. The game
    // announces to the broadcast address and to 127.0.0.1 (so that a game on
    // this machine is found without a network), and listens on every address.
    bool LoopbackOnly = false;
};

// A datagram socket of ENet's, closed with its owner.
class LanSocket {
public:
    LanSocket();
    ~LanSocket();
    LanSocket(const LanSocket&) = delete;
    LanSocket& operator=(const LanSocket&) = delete;
    bool Open() const { return Socket != ENET_SOCKET_NULL; }
    ENetSocket Get() const { return Socket; }

private:
    NetLibrary Library;  // first: ENet outlives the socket
    ENetSocket Socket = ENET_SOCKET_NULL;
};

class LanAnnouncer {
public:
    // A socket that cannot be made is one line; the announcer then says
    // nothing.
    LanAnnouncer(std::uint16_t gamePort, const std::string& gameVersion, const LanOptions& options = {},
                 std::ostream& report = std::cerr);

    // Announces the game with its free seats (0..3) when LanAnnounceInterval
    // has passed since the last announcement; the first call at once.
    void Tick(int freeSeats, LanClock::time_point now = LanClock::now());

    bool Open() const { return Socket.Open(); }

private:
    LanSocket Socket;
    LanOptions Options;
    LanAnnouncement Announcement;
    std::optional<LanClock::time_point> Last;
};

struct LanGame {
    std::string Address;  // the announcing host, "192.168.1.20"
    LanAnnouncement Announced;
    LanClock::time_point Heard;
};

class LanListener {
public:
    // Binds the discovery port (shared with other listeners of this
    // machine); a port that cannot be bound is one line, and a listener that
    // hears nothing.
    explicit LanListener(const LanOptions& options = {}, std::ostream& report = std::cerr);

    // Reads what arrived, at most MaxLanDatagramsPerPoll datagrams, then
    // forgets the games silent for LanGameLifetime. A refused datagram is
    // counted; the first is said in one line.
    void Poll(LanClock::time_point now = LanClock::now());

    bool Listening() const { return Bound; }
    // The port it listens on (the one the system picked for port 0: tests).
    std::uint16_t Port() const;
    // In the order first heard.
    const std::vector<LanGame>& Games() const { return Heard; }
    std::size_t RefusedDatagrams() const { return Refused; }

private:
    void Take(const ENetAddress& from, const LanAnnouncement& announcement, LanClock::time_point now);

    LanSocket Socket;
    std::ostream& Report;
    bool Bound = false;
    std::vector<LanGame> Heard;
    std::size_t Refused = 0;
};
