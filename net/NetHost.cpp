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

std::string PlayerName(int seat) { return "Player " + std::to_string(seat + 1); }

// What a guest that went said of its going (its Bye, or its disconnect's
// reason), for its line. A guest that says it timed out has given up on
// this host; it was heard until then, so it is no silence of its own.
std::string Departure(NetLeaveReason reason)
{
    switch (reason) {
    case NetLeaveReason::Closed:
    case NetLeaveReason::Left: break;
    case NetLeaveReason::TimedOut: return "left: it heard nothing from this game for too long";
    case NetLeaveReason::Diverged: return "left: its match differed from this one";
    case NetLeaveReason::Malformed: return "left: it could not read what it was sent";
    case NetLeaveReason::Behind: return "left: it fell behind";
    }
    return "left";
}

// The host being polled, for the hook ENet calls with every datagram it
// receives (ENet's hosts have no place for the owner's pointer). Polls run
// one at a time, on the game's one thread.
NetHost* Serving = nullptr;

// A datagram that asks for a new link: ENet's header (the peer number, its
// flags and session; two bytes more when it carries the time it was sent),
// then a Connect command addressed to no peer yet.
bool AsksToConnect(const ENetHost& host)
{
    const enet_uint8* data = host.receivedData;
    const std::size_t length = host.receivedDataLength;
    if (!data || length < 2)
        return false;
    const enet_uint16 word = static_cast<enet_uint16>(data[0] << 8 | data[1]);
    const enet_uint16 peerId = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID || (word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED))
        return false;
    const std::size_t header = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    return length >= header + sizeof(ENetProtocolConnect) &&
           (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

}  // namespace

int NetHost::Intercept(ENetHost* host, ENetEvent*)
{
    if (Serving && Serving->Host.get() == host && AsksToConnect(*host))
        Serving->MakeRoom(host->receivedAddress);
    return 0;  // ENet handles the datagram as ever
}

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
    Host->intercept = &NetHost::Intercept;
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
    Serving = this;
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
    Serving = nullptr;
    TimeOutSilentGuests();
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
    const Clock::time_point now = Clock::now();
    // A handshake's time runs from when it was first seen.
    const Clock::time_point since = state.Since == Clock::time_point{} ? now : state.Since;
    state = {Stage::Greeting, 0, since, now, FormatNetAddress(peer->address), false, now};
}

void NetHost::Received(ENetPeer* peer, const ENetPacket& packet)
{
    Peer& state = StateOf(peer);
    if (state.Is != Stage::Greeting && state.Is != Stage::Seated)
        return;  // a peer on its way out: what it still sends is of no use
    state.LastMessage = Clock::now();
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
        const std::string line = "brimolund: " + Who(state) + " " + Departure(reason);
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
    // ENet ends a link for silence with 0, and a peer may say goodbye with
    // 0 too: a guest heard within the limit said goodbye.
    if (data == 0 && Clock::now() - state.Heard < std::chrono::milliseconds(Options.TimeoutMs)) {
        Vacate(state, NetLeaveReason::Left, "brimolund: " + Who(state) + " left");
        return;
    }
    const NetLeaveReason reason = LeaveReasonOf(data);
    Vacate(state, reason, "brimolund: " + Who(state) + " " +
                              (data == 0 ? "timed out (silent for " + SayNetMs(Options.TimeoutMs) + ")"
                                         : Departure(reason)));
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
            Drop(peer, NetLeaveReason::TimedOut, "no Hello within " + SayNetMs(Options.TimeoutMs));
        else if (state.Is == Stage::Leaving) {
            enet_peer_reset(peer);
            state = {};
        }
    }
}

void NetHost::TimeOutSilentGuests()
{
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < NetHostPeers; ++i) {
        Peer& state = Peers[i];
        ENetPeer* peer = &Host->peers[i];
        if (state.Is != Stage::Seated || peer->state != ENET_PEER_STATE_CONNECTED)
            continue;
        const std::uint32_t silent = NetSilentMs(peer, state.LastMessage);
        state.Heard = now - std::chrono::milliseconds(silent);
        const std::uint32_t limit = state.SettingUp ? std::max(Options.TimeoutMs, NetSetUpGraceMs) : Options.TimeoutMs;
        if (silent < limit)
            continue;
        enet_peer_disconnect_now(peer, DisconnectData(NetLeaveReason::TimedOut));
        Vacate(state, NetLeaveReason::TimedOut,
               "brimolund: " + Who(state) + " timed out (silent for " + SayNetMs(limit) + ")");
    }
}

void NetHost::MakeRoom(const ENetAddress& address)
{
    // Which peers may go for a newcomer: any but a seated guest's; the one
    // there longest first. ENet takes a link only into a free peer, and only
    // while its address has fewer than NetPeersPerAddress.
    std::size_t fromAddress = 0;
    bool free = false;
    ENetPeer* oldest = nullptr;
    ENetPeer* oldestThere = nullptr;
    const auto older = [this](ENetPeer* peer, ENetPeer* than) {
        return !than || StateOf(peer).Since < StateOf(than).Since;
    };
    for (std::size_t i = 0; i < NetHostPeers; ++i) {
        ENetPeer* peer = &Host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
            free = true;
            continue;
        }
        const bool there = peer->address.host == address.host;
        if (there && peer->address.port == address.port)
            return;  // the same link asking again: ENet answers it itself
        if (there && peer->state != ENET_PEER_STATE_CONNECTING)
            ++fromAddress;
        const Peer& state = Peers[i];
        // A handshake not yet timed (it began in this very Poll) is no
        // candidate: it is the newest there is.
        if (state.Is == Stage::Seated || state.Since == Clock::time_point{})
            continue;
        if (older(peer, oldest))
            oldest = peer;
        if (there && older(peer, oldestThere))
            oldestThere = peer;
    }
    ENetPeer* evicted = nullptr;
    if (fromAddress >= NetPeersPerAddress)
        evicted = oldestThere;
    else if (!free)
        evicted = oldest;
    if (!evicted)
        return;
    Peer& state = StateOf(evicted);
    if (!Evicted++)
        Report << "brimolund: let a guest from " << FormatNetAddress(address) << " in for a newcomer from "
               << FormatNetAddress(evicted->address) << " that had said nothing (further ones are not said)"
               << std::endl;
    // Gone without a word: a peer that holds places without speaking
    // learns of it only by its own timeout, and does not come back at once.
    enet_peer_reset(evicted);
    state = {};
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
