#include "net/NetHost.h"

#include "net/NetAddress.h"

#include <algorithm>

namespace {

// What a host takes from one peer: the largest message a guest sends, and
// what may wait undelivered (the owner drains it every frame; a guest sends
// an Input of 16 bytes a frame). Larger packets are refused by ENet itself;
// beyond the waiting data ENet drops what arrives, and the sender repeats it.
const std::size_t GuestPacketBytes =
    std::max({MaxNetMessageBytes(NetHelloKind), MaxNetMessageBytes(NetInputKind), MaxNetMessageBytes(NetByeKind)});
constexpr std::size_t HostWaitingBytes = 32u << 10;

std::string Seconds(std::uint32_t ms)
{
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string PlayerName(int seat) { return "Player " + std::to_string(seat + 1); }

// What a guest that went did, for its line.
std::string Departure(NetLeaveReason reason, std::uint32_t timeoutMs)
{
    switch (reason) {
    case NetLeaveReason::Closed:
    case NetLeaveReason::Left: break;
    case NetLeaveReason::TimedOut: return "timed out (silent for " + Seconds(timeoutMs) + ")";
    case NetLeaveReason::Diverged: return "left: its match differed from this one";
    case NetLeaveReason::Malformed: return "left: it could not read what it was sent";
    case NetLeaveReason::Behind: return "left: it fell behind";
    }
    return "left";
}

}  // namespace

NetHost::NetHost(const NetIdentity& identity, const NetHostOptions& options, std::ostream& report)
    : Identity(identity), Options(options), Report(report)
{
    if (!Library.Ok()) {
        Report << "brimolund: cannot host: ENet does not start" << std::endl;
        return;
    }
    ENetAddress address = {};
    address.host = Options.LoopbackOnly ? ENET_HOST_TO_NET_32(0x7f000001) : ENET_HOST_ANY;
    address.port = Options.Port;
    Host.reset(enet_host_create(&address, NetHostPeers, NetChannels, 0, 0));
    if (!Host) {
        Report << "brimolund: cannot host on port " << Options.Port
               << ": the port is taken or may not be opened" << std::endl;
        return;
    }
    Host->maximumPacketSize = GuestPacketBytes;
    Host->maximumWaitingData = HostWaitingBytes;
    Host->duplicatePeers = NetPeersPerAddress;
}

NetHost::~NetHost()
{
    if (!Host)
        return;
    // Seated guests get everything still queued for them (a match's last
    // frames and its End), then the Bye, then the disconnect: ENet sends the
    // disconnect once the queue is out. The host waits for that a short while
    // (ClosingMs), never longer; newcomers are cut off at once.
    bool waiting = false;
    for (std::size_t i = 0; i < NetHostPeers; ++i) {
        ENetPeer* peer = &Host->peers[i];
        if (Peers[i].Is == Stage::Seated) {
            SendNetPacket(peer, NetStreamChannel, WriteNetMessage(NetBye{NetByeReason::Closed}));
            enet_peer_disconnect_later(peer, DisconnectData(NetLeaveReason::Closed));
            waiting = true;
        } else if (peer->state != ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_disconnect_now(peer, DisconnectData(NetLeaveReason::Closed));
        }
    }
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ClosingMs);
    while (waiting && Clock::now() < end) {
        ENetEvent event = {};
        if (enet_host_service(Host.get(), &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        waiting = false;
        for (std::size_t i = 0; i < NetHostPeers; ++i)
            waiting = waiting || (Peers[i].Is == Stage::Seated && Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED);
    }
    enet_host_flush(Host.get());
}

std::uint16_t NetHost::Port() const { return Host ? Host->address.port : 0; }

std::vector<NetEvent> NetHost::Poll()
{
    Serve();
    return std::move(Events);
}

void NetHost::Serve()
{
    if (!Host)
        return;
    for (int taken = 0; taken < MaxNetEventsPerPoll; ++taken) {
        ENetEvent event = {};
        if (enet_host_service(Host.get(), &event, 0) <= 0)
            break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: Connected(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const EnetPacketPtr packet(event.packet);
            Received(event.peer, *packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: Disconnected(event.peer, event.data); break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    ExpireNewcomers();
    enet_host_flush(Host.get());
}

bool NetHost::Send(int seat, const NetMessage& message)
{
    if (!Sendable(message) || seat < 1 || seat > NetMaxGuests || !SeatPeers[static_cast<std::size_t>(seat)])
        return false;
    if (const NetBye* bye = std::get_if<NetBye>(&message)) {
        Dismiss(seat, bye->Reason);
        SendLobby();
        return true;
    }
    const bool sent = SendTo(SeatPeers[static_cast<std::size_t>(seat)], WriteNetMessage(message),
                             !Unsequenced(KindOf(message)));
    enet_host_flush(Host.get());
    return sent;
}

void NetHost::Broadcast(const NetMessage& message)
{
    if (!Sendable(message))
        return;
    const NetKind kind = KindOf(message);
    if (kind == NetStartKind)
        Table.StartMatch();
    const bool matchOnly = kind == NetFrameKind || kind == NetEndKind;
    const std::vector<std::uint8_t> bytes = WriteNetMessage(message);
    for (int seat = 1; seat <= NetMaxGuests; ++seat) {
        ENetPeer* peer = SeatPeers[static_cast<std::size_t>(seat)];
        if (!peer || (matchOnly && !Table.Plays(seat)))
            continue;
        if (const NetBye* bye = std::get_if<NetBye>(&message)) {
            Dismiss(seat, bye->Reason);
            continue;
        }
        Peer& state = StateOf(peer);
        if (kind == NetStartKind || (kind == NetEndKind && state.SettingUp)) {
            state.SettingUp = kind == NetStartKind;
            SetNetTimeout(peer, state.SettingUp ? std::max(Options.TimeoutMs, NetSetUpGraceMs) : Options.TimeoutMs);
        }
        SendTo(peer, bytes);
    }
    if (kind == NetEndKind)
        Table.EndMatch();
    if (kind == NetStartKind || kind == NetEndKind)
        SendLobby();
    enet_host_flush(Host.get());
}

std::size_t NetHost::PeersInUse() const
{
    if (!Host)
        return 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < Host->peerCount; ++i)
        if (Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
            ++used;
    return used;
}

void NetHost::Connected(ENetPeer* peer)
{
    SetNetTimeout(peer, Options.TimeoutMs);
    Peer& state = StateOf(peer);
    state = {Stage::Greeting, 0, Clock::now(), FormatNetAddress(peer->address)};
}

void NetHost::Received(ENetPeer* peer, const ENetPacket& packet)
{
    Peer& state = StateOf(peer);
    if (state.Is != Stage::Greeting && state.Is != Stage::Seated)
        return;  // a peer on its way out: what it still sends is of no use
    const NetRead read = ReadNetMessage(packet.data, packet.dataLength, NetSender::Guest);
    if (!read.Message) {
        if (state.Is == Stage::Greeting)
            Refuse(peer, NetRefusal::Malformed, "it sent " + read.Problem);
        else
            Drop(peer, NetLeaveReason::Malformed, "it sent " + read.Problem);
        return;
    }
    const NetMessage& message = *read.Message;
    const NetKind kind = KindOf(message);
    if (state.Is == Stage::Greeting) {
        if (kind == NetHelloKind)
            Hello(peer, std::get<NetHello>(message));
        else if (kind == NetByeKind) {
            enet_peer_disconnect_now(peer, DisconnectData(NetLeaveReason::Left));
            state = {};
        }
        else
            Refuse(peer, NetRefusal::Malformed, std::string("it sent a ") + NetKindName(kind) + " before its Hello");
        return;
    }
    if (kind == NetHelloKind) {
        Drop(peer, NetLeaveReason::Malformed, "it sent a second Hello");
    } else if (kind == NetByeKind) {
        const NetLeaveReason reason = LeaveReasonOf(std::get<NetBye>(message).Reason);
        const std::string line = "brimolund: " + Who(state) + " " + Departure(reason, Options.TimeoutMs);
        enet_peer_disconnect_now(peer, DisconnectData(NetLeaveReason::Left));
        Vacate(state, reason, line);
    } else {
        if (state.SettingUp && kind == NetInputKind) {
            state.SettingUp = false;
            SetNetTimeout(peer, Options.TimeoutMs);
        }
        Events.push_back({NetEventKind::Message, state.Seat, message, NetLeaveReason::Left, {}});
    }
}

void NetHost::Disconnected(ENetPeer* peer, std::uint32_t data)
{
    Peer& state = StateOf(peer);
    if (state.Is != Stage::Seated) {
        state = {};
        return;
    }
    const NetLeaveReason reason = LeaveReasonOf(data);
    Vacate(state, reason, "brimolund: " + Who(state) + " " + Departure(reason, Options.TimeoutMs));
}

void NetHost::Hello(ENetPeer* peer, const NetHello& hello)
{
    if (hello.Protocol != NetProtocolVersion || hello.GameVersion != Identity.GameVersion) {
        const std::string theirs = hello.Protocol != NetProtocolVersion
            ? "protocol " + std::to_string(hello.Protocol)
            : "version " + hello.GameVersion;
        const std::string ours = hello.Protocol != NetProtocolVersion
            ? "protocol " + std::to_string(NetProtocolVersion)
            : "version " + Identity.GameVersion;
        Refuse(peer, NetRefusal::AnotherVersion, "it runs another version (" + theirs + "; this game: " + ours + ")");
        return;
    }
    if (hello.Build != Identity.Build) {
        Refuse(peer, NetRefusal::AnotherBuild,
               "it runs another build (" + hello.Build + "; this game: " + Identity.Build + ")");
        return;
    }
    const int seat = Table.Join();
    if (seat == 0) {
        Refuse(peer, NetRefusal::Full, "the game is full");
        return;
    }
    Peer& state = StateOf(peer);
    state.Is = Stage::Seated;
    state.Seat = seat;
    SeatPeers[static_cast<std::size_t>(seat)] = peer;
    Report << "brimolund: " << Who(state) << " joined"
           << (Table.InMatch() ? " and plays from the next match" : "") << std::endl;
    Events.push_back({NetEventKind::Joined, seat, {}, NetLeaveReason::Left, {}});
    if (SendTo(peer, WriteNetMessage(NetWelcome{static_cast<std::uint8_t>(seat), Identity.Build})))
        SendLobby();
}

void NetHost::Refuse(ENetPeer* peer, NetRefusal reason, const std::string& why)
{
    Peer& state = StateOf(peer);
    Report << "brimolund: refused a guest from " << state.Address << ": " << why << std::endl;
    const NetRefused refused{reason, NetProtocolVersion, Identity.GameVersion, Identity.Build};
    SendNetPacket(peer, NetStreamChannel, WriteNetMessage(refused));
    // Leaves once the Refused is delivered; a peer that never takes it is
    // reset when its time runs out.
    enet_peer_disconnect_later(peer, DisconnectData(NetLeaveReason::Closed));
    state.Is = Stage::Leaving;
    state.Since = Clock::now();
}

void NetHost::Drop(ENetPeer* peer, NetLeaveReason reason, const std::string& why)
{
    Peer& state = StateOf(peer);
    enet_peer_disconnect_now(peer, DisconnectData(reason));
    const std::string line = "brimolund: dropped " + Who(state) + ": " + why;
    if (state.Is == Stage::Seated) {
        Vacate(state, reason, line);
        return;
    }
    Report << line << std::endl;
    state = {};
}

void NetHost::Vacate(Peer& state, NetLeaveReason reason, const std::string& line)
{
    Report << line << std::endl;
    const int seat = state.Seat;
    Table.Leave(seat);
    SeatPeers[static_cast<std::size_t>(seat)] = nullptr;
    state = {};
    Events.push_back({NetEventKind::Left, seat, {}, reason, line});
    SendLobby();
}

void NetHost::ExpireNewcomers()
{
    const Clock::time_point now = Clock::now();
    const auto limit = std::chrono::milliseconds(Options.TimeoutMs);
    for (std::size_t i = 0; i < NetHostPeers; ++i) {
        Peer& state = Peers[i];
        ENetPeer* peer = &Host->peers[i];
        if (state.Is == Stage::Free) {
            // A handshake ENet has begun (no CONNECT event yet) has the same
            // time as a Hello: one whose peer went mid-way would otherwise
            // hold its place for ENet's default timeout, up to 30 s.
            if (peer->state == ENET_PEER_STATE_DISCONNECTED)
                state.Since = {};
            else if (state.Since == Clock::time_point{})
                state.Since = now;
            else if (now - state.Since >= limit) {
                enet_peer_reset(peer);
                state = {};
            }
            continue;
        }
        if (now - state.Since < limit)
            continue;
        if (state.Is == Stage::Greeting)
            Drop(peer, NetLeaveReason::TimedOut, "no Hello within " + Seconds(Options.TimeoutMs));
        else if (state.Is == Stage::Leaving) {
            enet_peer_reset(peer);
            state = {};
        }
    }
}

bool NetHost::SendTo(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable)
{
    if (QueuedBytes(peer) + bytes.size() > MaxNetQueuedBytes) {
        Drop(peer, NetLeaveReason::Behind,
             "more than " + std::to_string(MaxNetQueuedBytes >> 20) + " MiB waited to be delivered to it");
        return false;
    }
    if (!SendNetPacket(peer, reliable ? NetStreamChannel : NetInputChannel, bytes, reliable)) {
        Drop(peer, NetLeaveReason::Behind, "ENet refused a packet to it");
        return false;
    }
    return true;
}

void NetHost::SendLobby()
{
    const std::vector<std::uint8_t> bytes = WriteNetMessage(Table.Lobby());
    for (int seat = 1; seat <= NetMaxGuests; ++seat)
        if (ENetPeer* peer = SeatPeers[static_cast<std::size_t>(seat)])
            SendTo(peer, bytes);
}

bool NetHost::Sendable(const NetMessage& message)
{
    const NetKind kind = KindOf(message);
    std::string problem = CheckNetMessage(message);
    if (!MaySend(NetSender::Host, kind) || kind == NetWelcomeKind || kind == NetRefusedKind)
        problem = std::string(NetKindName(kind)) + " is not for the host's owner to send";
    if (!problem.empty())
        Report << "brimolund: a message to the guests not sent: " << problem << std::endl;
    return problem.empty() && Host;
}

void NetHost::Dismiss(int seat, NetByeReason reason)
{
    ENetPeer* peer = SeatPeers[static_cast<std::size_t>(seat)];
    SendBye(peer, reason);
    Table.Leave(seat);
    SeatPeers[static_cast<std::size_t>(seat)] = nullptr;
    StateOf(peer) = {};
}

void NetHost::SendBye(ENetPeer* peer, NetByeReason reason)
{
    // The Bye goes out with this flush; the disconnect after it carries the
    // reason too, for a guest that misses the Bye.
    SendNetPacket(peer, NetStreamChannel, WriteNetMessage(NetBye{reason}));
    enet_host_flush(Host.get());
    enet_peer_disconnect_now(peer, DisconnectData(LeaveReasonOf(reason)));
}

NetHost::Peer& NetHost::StateOf(ENetPeer* peer) { return Peers[static_cast<std::size_t>(peer - Host->peers)]; }

std::string NetHost::Who(const Peer& state) const
{
    if (state.Is == Stage::Seated)
        return PlayerName(state.Seat) + " (" + state.Address + ")";
    return "a guest from " + state.Address;
}
