/*
 * Test scaffolding for loopback networking: the fixture owns one NetHost and a deque of guests,
 * each with its own report stream and collected events, plus bare ENet peers built by RawPeer.
 * PumpUntil drives all of them on one thread, polling the host, each unfrozen guest and any given
 * raw peers in turn, and appends what they return to HostEvents or the guest's Events, which
 * EventsOf and MessagesOf then filter. StartHost must run before AddGuest or JoinGuest, because
 * guests connect to the host's port.
 */
#include "NetLoopback.h"

#include <chrono>
#include <thread>

NetIdentity TestIdentity() { return {"0.1.0", "test build"}; }

std::vector<NetEvent> EventsOf(const std::vector<NetEvent>& events, NetEventKind kind, int seat)
{
    std::vector<NetEvent> found;
    for (const NetEvent& event : events)
        if (event.Kind == kind && (seat < 0 || event.Seat == seat))
            found.push_back(event);
    return found;
}

std::vector<NetMessage> MessagesOf(const std::vector<NetEvent>& events, NetKind kind)
{
    std::vector<NetMessage> found;
    for (const NetEvent& event : events)
        if (event.Kind == NetEventKind::Message && KindOf(event.Message) == kind)
            found.push_back(event.Message);
    return found;
}

std::unique_ptr<RawPeer> RawPeer::Client(std::uint16_t port, std::uint32_t from)
{
    std::unique_ptr<RawPeer> peer(new RawPeer);
    ENetAddress source = {};
    // ENet wants addresses in network byte order; binding to `from` lets a test connect from
    // another loopback address, and port 0 leaves the source port to the system.
    source.host = ENET_HOST_TO_NET_32(from);
    peer->Host.reset(enet_host_create(&source, 1, NetChannels, 0, 0));
    ENetAddress address = {};
    address.host = ENET_HOST_TO_NET_32(0x7f000001);
    address.port = port;
    if (peer->Host)
        peer->Link = enet_host_connect(peer->Host.get(), &address, NetChannels, 0);
    return peer;
}

std::unique_ptr<RawPeer> RawPeer::Server()
{
    std::unique_ptr<RawPeer> peer(new RawPeer);
    ENetAddress address = {};
    address.host = ENET_HOST_TO_NET_32(0x7f000001);
    address.port = 0;
    peer->Host.reset(enet_host_create(&address, 1, NetChannels, 0, 0));
    return peer;
}

RawPeer::~RawPeer()
{
    // Members are destroyed in reverse order, so Host is still alive here and Library outlives
    // Host.
    if (Link && Host)
        enet_peer_reset(Link);
}

void RawPeer::Service()
{
    if (!Host)
        return;
    ENetEvent event = {};
    // A zero timeout never blocks, so the loop drains only the events already queued.
    while (enet_host_service(Host.get(), &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            Connected = true;
            // A server learns its peer only here, while a client's Link is already set by Client.
            Link = event.peer;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            Received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            // The bytes are copied out before the packet is destroyed.
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            Disconnected = true;
            Link = nullptr;
        }
    }
}

void RawPeer::Send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel)
{
    if (Link) {
        SendNetPacket(Link, channel, bytes);
        // Flushing sends the packet now rather than at the next Service.
        enet_host_flush(Host.get());
    }
}

void RawPeer::Disconnect(std::uint32_t data)
{
    if (Link) {
        enet_peer_disconnect_now(Link, data);
        // disconnect_now does not wait for an acknowledgement; clearing Link keeps Send and the
        // destructor off the dropped peer.
        Link = nullptr;
    }
}

NetHostOptions NetLoopback::HostOptions(std::uint32_t timeoutMs)
{
    NetHostOptions options;
    // Port 0 lets the system pick a free port; StartHost checks that a real one came back.
    options.Port = 0;
    options.LoopbackOnly = true;
    options.TimeoutMs = timeoutMs;
    return options;
}

NetHost& NetLoopback::StartHost(const NetHostOptions& options)
{
    Host = std::make_unique<NetHost>(TestIdentity(), options, HostReport);
    // EXPECT rather than ASSERT, so the test goes on with the host's report attached to the
    // failure.
    EXPECT_TRUE(Host->Listening()) << HostReport.str();
    EXPECT_NE(Host->Port(), 0);
    return *Host;
}

GuestSide& NetLoopback::AddGuest(const NetIdentity& identity, std::uint32_t timeoutMs)
{
    // A deque keeps earlier elements' references valid as guests are added, so references returned
    // here stay usable.
    GuestSide& side = Guests.emplace_back();
    NetGuestOptions options;
    options.TimeoutMs = timeoutMs;
    side.Guest = std::make_unique<NetGuest>(NetEndpoint{"127.0.0.1", Host->Port()}, identity, options, side.Report);
    return side;
}

GuestSide& NetLoopback::JoinGuest()
{
    GuestSide& side = AddGuest();
    // Waits only until the guest leaves Connecting, then requires Joined; a refused guest is still
    // returned after the failure is recorded.
    EXPECT_TRUE(PumpUntil([&side] { return side.Guest->State() != NetGuest::Stage::Connecting; }))
        << side.Report.str();
    EXPECT_EQ(side.Guest->State(), NetGuest::Stage::Joined) << side.Report.str();
    return side;
}

bool NetLoopback::PumpUntil(const std::function<bool()>& done, double seconds, const std::vector<RawPeer*>& others)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (Host) {
            std::vector<NetEvent> events = Host->Poll();
            HostEvents.insert(HostEvents.end(), events.begin(), events.end());
        }
        for (GuestSide& side : Guests)
            if (!side.Frozen && side.Guest) {
                std::vector<NetEvent> events = side.Guest->Poll();
                side.Events.insert(side.Events.end(), events.begin(), events.end());
            }
        for (RawPeer* other : others)
            other->Service();
        // done is checked after a full round, so a condition that already holds still gets one
        // round of polling, and one met at the deadline still counts.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void NetLoopback::PumpFor(double seconds, const std::vector<RawPeer*>& others)
{
    // A condition that never holds runs the whole time, so the result says nothing and is dropped.
    PumpUntil([] { return false; }, seconds, others);
}
