/*
 * Small helpers over ENet's hosts and peers: queue size, one guarded send, traffic counts,
 * timeouts and silence, wording a time, and leave reasons carried in disconnect data. They keep no
 * state of their own.
 */
#include "net/NetLink.h"

#include <algorithm>

namespace {

std::size_t ListBytes(ENetList& list)
{
    std::size_t bytes = 0;
    // Each command counts as its ENet struct plus its fragment length, so even empty commands add
    // to the total.
    for (ENetListIterator at = enet_list_begin(&list); at != enet_list_end(&list); at = enet_list_next(at))
        bytes += sizeof(ENetOutgoingCommand) + reinterpret_cast<ENetOutgoingCommand*>(at)->fragmentLength;
    return bytes;
}

}  // namespace

std::size_t QueuedBytes(ENetPeer* peer)
{
    return ListBytes(peer->outgoingCommands) + ListBytes(peer->sentReliableCommands);
}

bool Unsequenced(NetKind kind)
{
    return kind == NetInputKind || kind == NetPeersKind;
}

bool SendNetPacket(ENetPeer* peer, std::uint8_t channel, const std::vector<std::uint8_t>& bytes, bool reliable)
{
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet)
        return false;
    // The bound is put back before anything else can happen on this host:
    // left raised, it would let every peer send packets of the size of the
    // largest message ever sent (a start state of a megabyte).
    struct RaisedBound {
        ENetHost* Host;
        std::size_t Bound;
        ~RaisedBound() { Host->maximumPacketSize = Bound; }
    };
    ENetHost* host = peer->host;
    // The guard restores the old bound when the function returns, on the failure path as well as
    // after a successful send.
    const RaisedBound raised{host, host->maximumPacketSize};
    host->maximumPacketSize = std::max(raised.Bound, bytes.size());
    const int sent = enet_peer_send(peer, channel, packet);
    // A packet that ENet refuses is destroyed here rather than left behind.
    if (sent != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

NetTraffic TrafficOf(const ENetHost* host)
{
    if (!host)
        return {};
    return {host->totalSentData, host->totalSentPackets, host->totalReceivedData, host->totalReceivedPackets};
}

void SetNetTimeout(ENetPeer* peer, std::uint32_t ms)
{
    // For ms 1000, ENet's minimum and maximum timeout are both 1500 ms, and pings go every 250 ms.
    // The interval is clamped to at least 1 ms and at most ENet's default.
    const std::uint32_t backstop = ms + ms / 2;
    enet_peer_timeout(peer, 0, backstop, backstop);
    enet_peer_ping_interval(peer, std::clamp<std::uint32_t>(ms / 4, 1, ENET_PEER_PING_INTERVAL));
}

std::uint32_t NetSilentMs(const ENetPeer* peer, std::chrono::steady_clock::time_point lastMessage)
{
    // ENet's clock and its notes are 32-bit milliseconds that wrap, and
    // ENet takes a difference of a day or more for one the other way round.
    constexpr std::uint32_t Overflow = 86400000;
    const std::uint32_t since = enet_time_get() - peer->lastReceiveTime;
    const auto message = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - lastMessage).count();
    // A wrapped ENet difference counts as no silence, and a lastMessage in the future gives 0.
    // Otherwise the smaller silence, which comes from the later event, is returned.
    const std::uint32_t acknowledged = since >= Overflow ? 0 : since;
    return message < 0 ? 0 : std::min(acknowledged, static_cast<std::uint32_t>(std::min<long long>(message, Overflow)));
}

std::string SayNetMs(std::uint32_t ms)
{
    // 5000 gives "5 s", 1500 gives "1.5 s", and 500 and 1234 stay in ms.
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    if (ms > 1000 && ms % 100 == 0)
        return std::to_string(ms / 1000) + "." + std::to_string(ms / 100 % 10) + " s";
    return std::to_string(ms) + " ms";
}

// Reasons are shifted by one so that 0 stays ENet's own timeout; data above Behind's value reads
// as Left.
std::uint32_t DisconnectData(NetLeaveReason reason) { return static_cast<std::uint32_t>(reason) + 1; }

NetLeaveReason LeaveReasonOf(std::uint32_t data)
{
    if (data == 0)
        return NetLeaveReason::TimedOut;
    if (data > DisconnectData(NetLeaveReason::Behind))
        return NetLeaveReason::Left;
    return static_cast<NetLeaveReason>(data - 1);
}

NetLeaveReason LeaveReasonOf(NetByeReason reason)
{
    switch (reason) {
    case NetByeReason::Closed: return NetLeaveReason::Closed;
    case NetByeReason::TimedOut: return NetLeaveReason::TimedOut;
    case NetByeReason::Diverged: return NetLeaveReason::Diverged;
    case NetByeReason::Left: break;
    }
    return NetLeaveReason::Left;
}
