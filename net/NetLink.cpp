#include "net/NetLink.h"

#include <algorithm>

namespace {

std::size_t ListBytes(ENetList& list)
{
    std::size_t bytes = 0;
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
    ENetHost* host = peer->host;
    const std::size_t bound = host->maximumPacketSize;
    host->maximumPacketSize = std::max(bound, bytes.size());
    const int sent = enet_peer_send(peer, channel, packet);
    host->maximumPacketSize = bound;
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

void SetNetTimeout(ENetPeer* peer, std::uint32_t ms) { enet_peer_timeout(peer, 0, ms, ms); }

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
