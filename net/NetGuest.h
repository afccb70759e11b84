// A guest's side of network play: one ENet link to a host, the guest's Hello,
// and everything the host sends, checked. Owned by whoever joins (the join
// screen or `--join`), for as long as it is joined; driven from the frame
// loop, never from a thread or a callback.
//
// Each frame the owner calls Poll, which never waits and hands out events
// (a batch ends with a Start: what follows it waits for the next Poll, so
// that the match the Start begins gets its frames):
// Joined (the host seated us; Seat is ours), Message (a Lobby, Start, Frame
// or End from the host, Seat 0), Refused (the host refused us; Line says
// why, the host's Refused is the Message) or Left (the link is over: the
// host closed the game, went silent for the timeout, sent what the protocol
// does not allow, or could not be reached; Line says which). After Refused
// or Left the guest is Closed and Poll gives nothing more.
//
// The host is untrusted as much as any peer: besides every message's own
// bounds, the guest takes a Welcome only once and first, a Frame or End only
// between a Start and its End, and the frames of a match only in order from
// 0. Whatever it takes from ENet is bounded: one peer, the largest message
// (a Start), and ENet's waiting data; and so is what it holds for its owner
// between Polls (4 MiB of messages: a host that sends more is dropped, with
// the line). A host silent for the timeout (the options' TimeoutMs,
// measured by the guest itself each Poll) is dropped.
#pragma once

#include "net/NetAddress.h"
#include "net/NetEvents.h"
#include "net/NetLibrary.h"
#include "net/NetLink.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

struct NetGuestOptions {
    std::uint32_t TimeoutMs = NetTimeoutMs;
};

class NetGuest {
public:
    enum class Stage : std::uint8_t { Connecting, Joined, Closed };

    // Starts to connect to `host` and sends the Hello once connected. Never
    // waits: a name is looked up on a thread of its own (NetLookup), and the
    // link is begun by the first Poll after the lookup; the guest is
    // Connecting meanwhile, and destroying it gives the lookup up. A host
    // that cannot be found or a socket that cannot be made ends in a Left
    // event from a Poll, with its line.
    NetGuest(const NetEndpoint& host, const NetIdentity& identity, const NetGuestOptions& options = {},
             std::ostream& report = std::cerr);
    // Tells a host it was linked to that the guest leaves (Bye), and closes.
    ~NetGuest();
    NetGuest(const NetGuest&) = delete;
    NetGuest& operator=(const NetGuest&) = delete;

    std::vector<NetEvent> Poll();
    // What Poll does with the link (answers the host, takes what it sent,
    // keeps the link alive), keeping the events for the next Poll: for a
    // long piece of work, such as a match's set-up, between its steps.
    void Serve();
    // ENet's measure of the round trip to the host, in milliseconds.
    std::uint32_t RoundTripMs() const { return Link ? Link->roundTripTime : 0; }

    // Sends an Input (unsequenced) or a Bye; a Bye also ends the link
    // (no Left event: the owner did it). False when not joined, or for a
    // message out of bounds or of a kind a guest does not send (with a line).
    bool Send(const NetMessage& message);

    Stage State() const { return Is; }
    int Seat() const { return MySeat; }
    // Between a Start and its End.
    bool InMatch() const { return Matching; }
    // What the socket carried (figures, benchmarks).
    NetTraffic Traffic() const { return TrafficOf(Host.get()); }

private:
    using Clock = std::chrono::steady_clock;

    // Once the lookup is done: the socket and the link, or the Left event.
    void Connect();
    void Received(const ENetPacket& packet);
    // What the host sent, in its place in the conversation; the reason it is
    // out of place, or empty.
    std::string Take(const NetMessage& message);
    void Welcomed(const NetWelcome& welcome);
    void Refused(const NetRefused& refused);
    // Ends the link with the Left event and its line.
    void Close(NetLeaveReason reason, const std::string& line);
    void Push(NetEvent event);
    // The line's end for a host silent for the timeout.
    std::string Silence() const;

    NetLibrary Library;  // first: ENet outlives every handle below
    NetIdentity Identity;
    NetGuestOptions Options;
    std::ostream& Report;
    std::string HostAddress;  // "127.0.0.1:30610", as given
    std::string HostName;     // "the host at 127.0.0.1:30610"
    std::unique_ptr<NetLookup> Lookup;  // until the host's address is known
    EnetHostPtr Host;
    ENetPeer* Link = nullptr;
    Stage Is = Stage::Connecting;
    bool Linked = false;  // ENet connected, the Hello sent
    Clock::time_point Since;  // when the link was begun, then when it was made
    Clock::time_point Heard;  // when the host last answered, as of the last Poll
    Clock::time_point LastMessage;  // when the last message from the host was taken
    int MySeat = 0;
    bool Matching = false;
    std::uint32_t NextFrame = 0;
    std::vector<NetEvent> Events;
    std::size_t Held = 0;  // the bytes of Events (at most GuestHeldBytes)
};
