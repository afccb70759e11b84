// The host's side of network play: an ENet socket that takes up to three
// guests into the bots' places, checks everything they send, and sends them
// the match. Owned by whoever hosts (the menu's host path or `--host`), for
// as long as it hosts; driven from the frame loop, never from a thread or a
// callback.
//
// Each frame the owner calls Poll, which never waits: it handles what
// arrived and hands out events (a guest joined a seat, a message from a
// seat, a seat's guest left). The handshake is the host's own: a guest's
// Hello of this version and build gets the lowest free seat (NetSeats), a
// Welcome and the Lobby; any other Hello gets a Refused with the reason and
// one line on the report stream. The owner sends with Send and Broadcast.
//
// Hostile peers: a peer that sends anything the protocol does not allow is
// dropped with one line; a peer silent for the timeout (the options'
// TimeoutMs, measured by the host itself each Poll), connected without a
// Hello for as long, or as long in ENet's handshake, is dropped; what may
// wait for delivery to a peer is bounded (MaxNetQueuedBytes), and ENet's own
// buffers are bounded by a small peer count (three seats and four places
// for newcomers, at most four from one address), the packet size a guest
// may send and ENet's waiting data. So memory stays bounded whatever peers
// send.
//
// Room for guests: peers that connect and never speak could otherwise hold
// every place for newcomers, and a real guest's attempts would go unheard.
// The host sees every datagram before ENet does (ENet's intercept hook);
// when a link is asked for and ENet would find no room for it (no free
// peer, or its address at its four), the newcomer that has been there
// longest without being seated goes, at once and without a word (so that a
// peer that holds places learns of it only by its own timeout, and does not
// come straight back). A real guest says Hello the moment its link is made,
// one round trip after it was let in, so it is seated long before it is the
// longest there; a seated guest never makes way. The first such newcomer is
// said in a line, the rest are not (a flood would fill the report stream).
#pragma once

#include "net/NetEvents.h"
#include "net/NetLibrary.h"
#include "net/NetLink.h"
#include "net/NetSeats.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

// The ENet peers of a host: the seats and room for newcomers, whom it
// answers (seated or refused) within the timeout.
constexpr std::size_t NetHostPeers = NetMaxGuests + 4;
// The most peers from one address: three guests of one machine and a fourth
// to be told the game is full.
constexpr std::size_t NetPeersPerAddress = 4;

// The longest a closing host waits for its guests to take what it still had
// for them.
constexpr int ClosingMs = 1000;

// A guest sets a match up (its world, its effect, its recording) before it
// sends its first Input; a slow machine under load may take seconds, and
// may not answer the link meanwhile. From the Start until that first Input
// its link is dropped only after this much silence.
constexpr std::uint32_t NetSetUpGraceMs = 30000;

struct NetHostOptions {
    std::uint16_t Port = NetDefaultPort;  // 0: a free port the system picks (tests)
    bool LoopbackOnly = false;            // listen on 127.0.0.1 only (tests); the game listens on every address
    std::uint32_t TimeoutMs = NetTimeoutMs;
};

class NetHost {
public:
    // Opens the port; a port that cannot be opened is one line, and a host
    // that is not Listening and whose Poll gives nothing.
    NetHost(const NetIdentity& identity, const NetHostOptions& options = {}, std::ostream& report = std::cerr);
    // Tells every guest the game is closed (Bye, after whatever is still
    // queued for it), waits at most ClosingMs for them to have it, and
    // closes the port.
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    bool Listening() const { return static_cast<bool>(Host); }
    // The port it listens on (the one the system picked for port 0).
    std::uint16_t Port() const;

    // What happened since the last Poll, in order: Joined (a seat), Message
    // (an Input or a Bye from a seat), Left (a seat is free again; Why says
    // why, Line is the line said). Never waits.
    std::vector<NetEvent> Poll();
    // What Poll does with the peers, keeping the events for the next Poll:
    // for a long piece of work, such as a match's set-up, between its steps.
    void Serve();

    // Sends a Lobby, Start, Frame, End, Peers or Bye to one seated guest (a
    // Peers unsequenced, the rest reliably, in order); a Bye also ends its
    // link and frees its seat (no Left event: the owner did it).
    // False, with a line for a message out of bounds or of a kind a host's
    // owner does not send, when it was not sent.
    bool Send(int seat, const NetMessage& message);

    // Sends to the guests it concerns. A Start begins a match for every
    // seated guest (NetSeats::StartMatch); Frame and End reach only the
    // guests of the match, and End ends it; a Lobby or Bye reaches every
    // seated guest. Start and End are followed by the new Lobby.
    void Broadcast(const NetMessage& message);

    const NetSeats& Seats() const { return Table; }
    // ENet peers in use: guests, newcomers, refused ones on their way out.
    std::size_t PeersInUse() const;
    // What the socket carried, to and from all peers (figures, benchmarks).
    NetTraffic Traffic() const { return TrafficOf(Host.get()); }

private:
    using Clock = std::chrono::steady_clock;
    enum class Stage : std::uint8_t { Free, Greeting, Seated, Leaving };
    struct Peer {
        Stage Is = Stage::Free;
        int Seat = 0;
        Clock::time_point Since;  // when it came to its stage; for a handshake, when first seen
        Clock::time_point Heard;  // when it last answered, as of the last Poll
        std::string Address;
        bool SettingUp = false;   // a match started and no Input yet: NetSetUpGraceMs of silence allowed
        Clock::time_point LastMessage;  // when the last message from it was taken
    };

    // ENet's hook for every datagram it receives, before it handles it.
    static int Intercept(ENetHost* host, ENetEvent* event);
    // A newcomer from `address` asks for a link: when ENet would find no
    // room for it (no free peer, or its address at NetPeersPerAddress), the
    // newcomer there longest goes.
    void MakeRoom(const ENetAddress& address);
    // Drops the seated guests silent for the timeout.
    void TimeOutSilentGuests();

    void Connected(ENetPeer* peer);
    void Received(ENetPeer* peer, const ENetPacket& packet);
    void Disconnected(ENetPeer* peer, std::uint32_t data);
    void Hello(ENetPeer* peer, const NetHello& hello);
    void Refuse(ENetPeer* peer, NetRefusal reason, const std::string& why);
    // Ends a peer's link now, with a line; a seated one leaves its seat.
    void Drop(ENetPeer* peer, NetLeaveReason reason, const std::string& why);
    // A seat's guest is gone: frees the seat, says the line, tells the rest.
    void Vacate(Peer& state, NetLeaveReason reason, const std::string& line);
    void ExpireNewcomers();
    bool SendTo(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable = true);
    void SendLobby();
    // A message the owner may send; else false, with the line said.
    bool Sendable(const NetMessage& message);
    // Sends a seat's guest a Bye, ends its link and frees its seat.
    void Dismiss(int seat, NetByeReason reason);
    void SendBye(ENetPeer* peer, NetByeReason reason);
    Peer& StateOf(ENetPeer* peer);
    std::string Who(const Peer& state) const;

    NetLibrary Library;  // first: ENet outlives every handle below
    NetIdentity Identity;
    NetHostOptions Options;
    std::ostream& Report;
    EnetHostPtr Host;
    NetSeats Table;
    std::array<Peer, NetHostPeers> Peers;
    std::array<ENetPeer*, NetMaxGuests + 1> SeatPeers = {};  // by seat; [0] unused
    std::vector<NetEvent> Events;  // gathered for the next Poll's caller
    std::size_t Evicted = 0;       // newcomers that made room for others
};
