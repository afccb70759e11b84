// What the loopback tests of the net library share: a host and its guests
// on 127.0.0.1 (ports the system picks), polled together until a condition
// holds or a time limit passes, and bare ENet peers that play broken or
// hostile sides. Nothing here talks to any address but 127.0.0.1.
#pragma once

#include "net/NetGuest.h"
#include "net/NetHost.h"
#include "net/NetLibrary.h"
#include "net/NetLink.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

NetIdentity TestIdentity();

// Events of one kind (and seat, unless -1) among `events`.
std::vector<NetEvent> EventsOf(const std::vector<NetEvent>& events, NetEventKind kind, int seat = -1);
// The messages of one kind among `events`.
std::vector<NetMessage> MessagesOf(const std::vector<NetEvent>& events, NetKind kind);

struct GuestSide {
    std::ostringstream Report;
    std::unique_ptr<NetGuest> Guest;
    std::vector<NetEvent> Events;
    bool Frozen = false;  // not polled: a guest whose machine stopped
};

// A bare ENet peer, client or server, with no protocol of its own: it sends
// what a test gives it and keeps what arrives.
class RawPeer {
public:
    // A client connecting to 127.0.0.1:port, from `from` (an address of the
    // loopback range, 127.0.0.1 unless given).
    static std::unique_ptr<RawPeer> Client(std::uint16_t port, std::uint32_t from = 0x7f000001);
    // A server on 127.0.0.1 (a port the system picks) taking one peer.
    static std::unique_ptr<RawPeer> Server();
    ~RawPeer();

    void Service();
    void Send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel = NetStreamChannel);
    // Ends the link as ENet does for its users: a disconnect with `data`.
    void Disconnect(std::uint32_t data);
    std::uint16_t Port() const { return Host->address.port; }
    ENetPeer* Peer() const { return Link; }

    bool Connected = false;
    bool Disconnected = false;
    std::vector<std::vector<std::uint8_t>> Received;

private:
    RawPeer() = default;
    NetLibrary Library;
    EnetHostPtr Host;
    ENetPeer* Link = nullptr;
};

class NetLoopback : public ::testing::Test {
protected:
    // Timeouts short enough for a test, long enough for a loaded machine.
    static NetHostOptions HostOptions(std::uint32_t timeoutMs = 2000);

    NetHost& StartHost(const NetHostOptions& options = HostOptions());
    GuestSide& AddGuest(const NetIdentity& identity = TestIdentity(), std::uint32_t timeoutMs = 2000);
    // A guest that has joined (fails the test otherwise).
    GuestSide& JoinGuest();

    // Polls the host, every guest not frozen and `others` until `done`
    // holds (true) or `seconds` pass (false).
    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0,
                   const std::vector<RawPeer*>& others = {});
    // Polls for `seconds`.
    void PumpFor(double seconds, const std::vector<RawPeer*>& others = {});

    std::ostringstream HostReport;
    std::unique_ptr<NetHost> Host;
    std::vector<NetEvent> HostEvents;
    std::deque<GuestSide> Guests;
};
