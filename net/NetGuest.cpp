#include "net/NetGuest.h"

namespace {

// What may wait undelivered from the host: a whole start state and a few
// seconds of the largest frames, for a guest that stalls a moment. Beyond it
// ENet drops what arrives and the host sends it again.
constexpr std::size_t GuestWaitingBytes = 4u << 20;

// The most a guest holds of what the host sent and its owner has not taken
// (each message's bytes, and a NetEvent's own for each): a Poll hands out
// what came up to a Start, so a host that sends Starts and Ends without end
// would pile them up, a megabyte each. Room for two whole start states and
// many seconds of the largest frames; a host that sends more is dropped.
constexpr std::size_t GuestHeldBytes = 4u << 20;

std::size_t HeldBytes(const NetEvent& event)
{
    std::size_t bytes = sizeof(NetEvent) + event.Line.size();
    if (const NetStart* start = std::get_if<NetStart>(&event.Message))
        bytes += start->Map.size() + start->State.size();
    else if (const NetFrame* frame = std::get_if<NetFrame>(&event.Message))
        bytes += frame->Body.size();
    return bytes;
}

// What a host that ended the link said of it (its Bye, or its disconnect's
// reason), for the line. A host that says it timed this guest out heard
// nothing from it for its own limit, which this guest does not know.
std::string Departure(NetLeaveReason reason)
{
    switch (reason) {
    case NetLeaveReason::Closed: return "closed the game";
    case NetLeaveReason::TimedOut: return "ended the link: it heard nothing from this game for too long";
    case NetLeaveReason::Diverged: return "ended the link: this game's match differed from its own";
    case NetLeaveReason::Malformed: return "ended the link: it could not read what this game sent";
    case NetLeaveReason::Behind: return "ended the link: this game fell behind";
    case NetLeaveReason::Left: break;
    }
    return "ended the link";
}

std::string Named(NetKind kind)
{
    const std::string name = NetKindName(kind);
    return (kind == NetInputKind || kind == NetEndKind ? "an " : "a ") + name;
}

}  // namespace

NetGuest::NetGuest(const NetEndpoint& host, const NetIdentity& identity, const NetGuestOptions& options,
                   std::ostream& report)
    : Identity(identity), Options(options), Report(report),
      HostAddress(host.Host + ":" + std::to_string(host.Port)), HostName("the host at " + HostAddress),
      Since(Clock::now())
{
    if (!Library.Ok()) {
        Close(NetLeaveReason::Closed, "brimolund: cannot join " + HostName + ": ENet does not start");
        return;
    }
    Lookup = std::make_unique<NetLookup>(host);
    Connect();
}

void NetGuest::Connect()
{
    if (!Lookup || !Lookup->Done())
        return;
    const std::optional<ENetAddress> address = Lookup->Address();
    const std::string problem = Lookup->Problem();
    Lookup.reset();
    if (!address) {
        Close(NetLeaveReason::TimedOut, problem);
        return;
    }
    Since = Clock::now();
    Host.reset(enet_host_create(nullptr, 1, NetChannels, 0, 0));
    if (Host) {
        Host->maximumPacketSize = MaxNetPacketBytes();
        Host->maximumWaitingData = GuestWaitingBytes;
        Link = enet_host_connect(Host.get(), &*address, NetChannels, 0);
    }
    if (!Link) {
        Close(NetLeaveReason::Closed, "brimolund: cannot join " + HostName + ": no socket for it");
        return;
    }
    SetNetTimeout(Link, Options.TimeoutMs);
}

NetGuest::~NetGuest()
{
    if (!Link)
        return;
    if (Is == Stage::Joined)
        SendNetPacket(Link, NetStreamChannel, WriteNetMessage(NetBye{NetByeReason::Left}));
    enet_host_flush(Host.get());
    enet_peer_disconnect_now(Link, DisconnectData(NetLeaveReason::Left));
}

void NetGuest::Serve()
{
    Connect();
    for (int taken = 0; taken < MaxNetEventsPerPoll && Is != Stage::Closed && Host; ++taken) {
        ENetEvent event = {};
        if (enet_host_service(Host.get(), &event, 0) <= 0)
            break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            Linked = true;
            Since = Clock::now();
            Heard = Since;
            LastMessage = Since;
            SendNetPacket(Link, NetStreamChannel,
                          WriteNetMessage(NetHello{NetProtocolVersion, Identity.GameVersion, Identity.Build}));
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const EnetPacketPtr packet(event.packet);
            LastMessage = Clock::now();
            Received(*packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            Link = nullptr;  // ENet has reset it
            const NetLeaveReason reason = LeaveReasonOf(event.data);
            if (!Linked)
                Close(NetLeaveReason::TimedOut, "brimolund: no game answered at " + HostAddress);
            else if (event.data == 0 && Clock::now() - Heard < std::chrono::milliseconds(Options.TimeoutMs))
                Close(NetLeaveReason::Left, "brimolund: " + HostName + " ended the link");
            else
                Close(reason, "brimolund: " + HostName + " " +
                                  (event.data == 0 ? Silence() : Departure(reason)));
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    // The time limits are the guest's own, checked every Poll: ENet's
    // timeout fires only when a resend falls due, long after (NetLink.h).
    const Clock::time_point now = Clock::now();
    const auto limit = std::chrono::milliseconds(Options.TimeoutMs);
    if (Link && Link->state == ENET_PEER_STATE_CONNECTED) {
        const std::uint32_t silent = NetSilentMs(Link, LastMessage);
        Heard = now - std::chrono::milliseconds(silent);
        if (silent >= Options.TimeoutMs)
            Close(NetLeaveReason::TimedOut, "brimolund: " + HostName + " " + Silence());
    }
    if (Is == Stage::Connecting && Link && !Linked && now - Since >= limit)
        Close(NetLeaveReason::TimedOut, "brimolund: no game answered at " + HostAddress);
    if (Is == Stage::Connecting && Linked && now - Since >= limit)
        Close(NetLeaveReason::TimedOut,
              "brimolund: " + HostName + " did not answer the Hello within " + SayNetMs(Options.TimeoutMs));
    if (Host)
        enet_host_flush(Host.get());
}

std::vector<NetEvent> NetGuest::Poll()
{
    Serve();
    // A Start ends a batch: what follows it belongs to the match it starts,
    // which its owner plays with Polls of its own.
    std::vector<NetEvent> batch;
    std::size_t taken = 0;
    while (taken < Events.size()) {
        const bool start = std::holds_alternative<NetStart>(Events[taken].Message) &&
                           Events[taken].Kind == NetEventKind::Message;
        batch.push_back(std::move(Events[taken++]));
        if (start)
            break;
    }
    Events.erase(Events.begin(), Events.begin() + static_cast<std::ptrdiff_t>(taken));
    for (const NetEvent& event : batch)
        Held -= HeldBytes(event);
    return batch;
}

std::string NetGuest::Silence() const
{
    return "stopped answering (silent for " + SayNetMs(Options.TimeoutMs) + ")";
}

bool NetGuest::Send(const NetMessage& message)
{
    const NetKind kind = KindOf(message);
    std::string problem = CheckNetMessage(message);
    if (kind != NetInputKind && kind != NetByeKind)
        problem = Named(kind) + " is not for the guest's owner to send";
    if (!problem.empty()) {
        Report << "brimolund: a message to the host not sent: " << problem << std::endl;
        return false;
    }
    if (kind == NetByeKind && Lookup) {
        Lookup.reset();  // given up while the name was looked up: nothing to tell
        Is = Stage::Closed;
        return true;
    }
    if (!Link || (kind == NetInputKind && Is != Stage::Joined))
        return false;
    const std::vector<std::uint8_t> bytes = WriteNetMessage(message);
    if (kind == NetByeKind) {
        if (Is == Stage::Joined)
            SendNetPacket(Link, NetStreamChannel, bytes);
        enet_host_flush(Host.get());
        enet_peer_disconnect_now(Link, DisconnectData(LeaveReasonOf(std::get<NetBye>(message).Reason)));
        Link = nullptr;
        Is = Stage::Closed;
        Matching = false;
        return true;
    }
    if (QueuedBytes(Link) + bytes.size() > MaxNetQueuedBytes) {
        Close(NetLeaveReason::Behind, "brimolund: left " + HostName + ": it took too little of what was sent to it");
        return false;
    }
    const bool sent = SendNetPacket(Link, NetInputChannel, bytes, false);
    enet_host_flush(Host.get());
    return sent;
}

void NetGuest::Received(const ENetPacket& packet)
{
    const NetRead read = ReadNetMessage(packet.data, packet.dataLength, NetSender::Host);
    std::string problem = read.Problem;
    if (read.Message)
        problem = Take(*read.Message);
    if (!problem.empty())
        Close(NetLeaveReason::Malformed, "brimolund: left " + HostName + ": it sent " + problem);
}

std::string NetGuest::Take(const NetMessage& message)
{
    const NetKind kind = KindOf(message);
    if (const NetBye* bye = std::get_if<NetBye>(&message)) {
        const NetLeaveReason reason = LeaveReasonOf(bye->Reason);
        Close(reason, "brimolund: " + HostName + " " + Departure(reason));
        return {};
    }
    if (Is == Stage::Connecting) {
        if (const NetWelcome* welcome = std::get_if<NetWelcome>(&message))
            Welcomed(*welcome);
        else if (const NetRefused* refused = std::get_if<NetRefused>(&message))
            Refused(*refused);
        else
            return Named(kind) + " before its Welcome";
        return {};
    }
    switch (kind) {
    case NetWelcomeKind:
    case NetRefusedKind: return Named(kind) + " after its Welcome";
    case NetStartKind:
        if (Matching)
            return "a Start during a match";
        Matching = true;
        NextFrame = 0;
        break;
    case NetFrameKind: {
        const std::uint32_t number = std::get<NetFrame>(message).Number;
        if (!Matching)
            return "a Frame outside a match";
        if (number != NextFrame)
            return "frame " + std::to_string(number) + " where frame " + std::to_string(NextFrame) + " was due";
        ++NextFrame;
        break;
    }
    case NetEndKind:
        if (!Matching)
            return "an End outside a match";
        Matching = false;
        break;
    case NetPeersKind:
        // Unsequenced: one may come late, after its match's End.
        if (!Matching)
            return {};
        break;
    default: break;
    }
    NetEvent event{NetEventKind::Message, NetHostSeat, message, NetLeaveReason::Left, {}};
    if (Held + HeldBytes(event) > GuestHeldBytes) {
        // Nothing of a host that is left is played: its Left comes next.
        Events.clear();
        Held = 0;
        return "more than " + std::to_string(GuestHeldBytes >> 20) + " MiB this game had not yet taken";
    }
    Held += HeldBytes(event);
    Events.push_back(std::move(event));
    return {};
}

void NetGuest::Welcomed(const NetWelcome& welcome)
{
    if (welcome.Build != Identity.Build) {
        Close(NetLeaveReason::Malformed, "brimolund: left " + HostName + ": it runs another build (" + welcome.Build +
                                             "; this game: " + Identity.Build + ")");
        return;
    }
    Is = Stage::Joined;
    MySeat = welcome.Seat;
    Report << "brimolund: joined " << HostName << " as Player " << MySeat + 1 << std::endl;
    Push({NetEventKind::Joined, MySeat, {}, NetLeaveReason::Left, {}});
}

void NetGuest::Refused(const NetRefused& refused)
{
    std::string why;
    switch (refused.Reason) {
    case NetRefusal::AnotherVersion:
        why = refused.Protocol != NetProtocolVersion
            ? "it runs another version (protocol " + std::to_string(refused.Protocol) + "; this game: protocol " +
                std::to_string(NetProtocolVersion) + ")"
            : "it runs another version (" + refused.GameVersion + "; this game: " + Identity.GameVersion + ")";
        break;
    case NetRefusal::AnotherBuild:
        why = "it runs another build (" + refused.Build + "; this game: " + Identity.Build + ")";
        break;
    case NetRefusal::Full: why = "the game is full"; break;
    case NetRefusal::InMatch: why = "a match is in progress"; break;
    case NetRefusal::Malformed: why = "it could not read our Hello"; break;
    }
    const std::string line = "brimolund: refused by " + HostName + ": " + why;
    Report << line << std::endl;
    Push({NetEventKind::Refused, NetHostSeat, refused, NetLeaveReason::Closed, line});
    if (Link)
        enet_peer_disconnect_now(Link, DisconnectData(NetLeaveReason::Left));
    Link = nullptr;
    Is = Stage::Closed;
}

void NetGuest::Push(NetEvent event)
{
    Held += HeldBytes(event);
    Events.push_back(std::move(event));
}

void NetGuest::Close(NetLeaveReason reason, const std::string& line)
{
    Report << line << std::endl;
    Push({NetEventKind::Left, NetHostSeat, {}, reason, line});
    if (Link) {
        enet_peer_disconnect_now(Link, DisconnectData(reason));
        Link = nullptr;
    }
    Is = Stage::Closed;
    Matching = false;
}
