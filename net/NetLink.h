// The ENet plumbing that NetHost and NetGuest share: the channels, the
// timeout, owning handles for ENet's hosts and packets, sending one message,
// the bound on what waits to be sent to a peer, and the reason a disconnect
// carries. Owned by the net library; the game uses NetHost and NetGuest.
#pragma once

#include "net/NetEvents.h"
#include "net/NetMessages.h"

#include <enet/enet.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The host's messages go reliably, in order, on the stream channel, except
// its Peers; a guest's Inputs and the host's Peers go unsequenced on a
// channel of their own, unacknowledged and never resent: each repeats what
// the ones before it said, so that a lost one costs nothing and holds up
// nothing.
constexpr std::uint8_t NetStreamChannel = 0;
constexpr std::uint8_t NetInputChannel = 1;
constexpr std::size_t NetChannels = 2;

// A peer silent this long is dropped (ENet's timeout, and the wait for a
// Hello or a Welcome), unless the side's options give another limit.
constexpr std::uint32_t NetTimeoutMs = 5000;

// The most that may wait to be sent to one peer (its unacknowledged and
// queued packets): a peer that takes less than the stream needs, or nothing
// at all while still answering ENet's pings, is dropped here, before the
// queue grows without end. A whole start state and minutes of frames fit.
constexpr std::size_t MaxNetQueuedBytes = 2u << 20;

// The most events one Poll takes from ENet: a flood of packets delays its
// rest to the next frame instead of holding this one.
constexpr int MaxNetEventsPerPoll = 256;

struct EnetHostDelete {
    void operator()(ENetHost* host) const { enet_host_destroy(host); }
};
using EnetHostPtr = std::unique_ptr<ENetHost, EnetHostDelete>;

struct EnetPacketDelete {
    void operator()(ENetPacket* packet) const { enet_packet_destroy(packet); }
};
using EnetPacketPtr = std::unique_ptr<ENetPacket, EnetPacketDelete>;

// The bytes that wait to be sent to `peer` or to be acknowledged by it,
// with ENet's bookkeeping for each.
std::size_t QueuedBytes(ENetPeer* peer);

// Queues the packet of a checked message to `peer` on `channel`, reliably
// or unsequenced. A host's maximumPacketSize bounds what it receives; it is
// raised for this send only and is back at its bound when this returns,
// however the send went, so that a small bound on what peers send can stand
// beside a large start state sent to them. False when ENet refuses the
// packet.
bool SendNetPacket(ENetPeer* peer, std::uint8_t channel, const std::vector<std::uint8_t>& bytes,
                   bool reliable = true);

// Whether a message of this kind goes unsequenced (Input, Peers).
bool Unsequenced(NetKind kind);

// ENet's counts of what `host` carried (none for no host).
NetTraffic TrafficOf(const ENetHost* host);

// A peer's timeouts for a side whose limit is `ms`. ENet's own timeout
// only fires when a resend of an unacknowledged command falls due, and its
// resends back off (0.5 s, 1 s, 2 s...), so a limit of 1.5 s could take 3
// s or more: each side checks the silence itself every Poll (NetSilentMs)
// and drops the peer at its limit. ENet's timeout is set half as long again,
// a backstop for an owner that stops polling; and ENet pings the peer at
// least four times within the limit, so that a peer that answers is never
// taken for silent.
void SetNetTimeout(ENetPeer* peer, std::uint32_t ms);

// How long since `peer` last answered, in ms: since it last acknowledged
// anything (ENet notes the time of every acknowledgement, and a peer that
// answers is pinged when nothing else is sent to it), or since `lastMessage`
// (the last message taken from it), whichever is later. The second counts:
// a side that itself went quiet for a while (a long piece of work, such as
// a guest's set-up) sent nothing to acknowledge meanwhile, yet finds the
// peer's messages waiting.
std::uint32_t NetSilentMs(const ENetPeer* peer, std::chrono::steady_clock::time_point lastMessage);

// A time limit as a line says it: "500 ms", "1.5 s", "5 s".
std::string SayNetMs(std::uint32_t ms);

// A side that ends a link says why in the disconnect's data (as in its Bye);
// a link that ENet ends for silence carries 0.
std::uint32_t DisconnectData(NetLeaveReason reason);
NetLeaveReason LeaveReasonOf(std::uint32_t data);
NetLeaveReason LeaveReasonOf(NetByeReason reason);
