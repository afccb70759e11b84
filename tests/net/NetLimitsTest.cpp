// The limits that hold a host and a guest against peers that stay silent,
// say goodbye in odd ways, squat on the host's places, send what is too
// large, or pile up messages: each side's own time limit (not ENet's), the
// host's bound on the packets it takes after it sent a large one, room for a
// real guest among silent newcomers, and what a guest holds for its owner.
// Everything talks to the loopback range only (127.0.0.1 to 127.0.0.8).
#include "NetLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A limit well away from ENet's own 5 s, and the window a drop must fall
// in: not before the limit less ENet's ping interval (a quarter of it), not
// much after it (a loaded machine's polls).
constexpr std::uint32_t ShortLimitMs = 1500;
constexpr double Earliest = 1.0;
constexpr double Latest = 2.2;

std::vector<NetEvent> PollGuest(NetGuest& guest, std::vector<NetEvent>& into)
{
    std::vector<NetEvent> polled = guest.Poll();
    into.insert(into.end(), polled.begin(), polled.end());
    return polled;
}

// Each side drops a silent peer at its own limit, whatever ENet's resends
// would take (a limit of 1.5 s took ENet 2 to 3.5 s and more), and says the
// limit it kept.
TEST_F(NetLoopback, EachSideKeepsItsOwnTimeLimit)
{
    NetHost& host = StartHost(HostOptions(ShortLimitMs));
    const std::string at = "127.0.0.1:" + std::to_string(host.Port());

    // A seated guest whose machine stops: the host frees its seat.
    GuestSide& vanishing = AddGuest(TestIdentity(), 10000);
    ASSERT_TRUE(PumpUntil([&] { return vanishing.Guest->State() == NetGuest::Stage::Joined; }));
    PumpFor(0.2);  // a few of the host's pings answered
    vanishing.Frozen = true;
    Clock::time_point start = Clock::now();
    ASSERT_TRUE(PumpUntil([&] { return !EventsOf(HostEvents, NetEventKind::Left).empty(); }, 6.0));
    double after = SecondsSince(start);
    EXPECT_GE(after, Earliest);
    EXPECT_LE(after, Latest) << "the host kept a silent guest " << after << " s";
    const NetEvent left = EventsOf(HostEvents, NetEventKind::Left)[0];
    EXPECT_EQ(left.Why, NetLeaveReason::TimedOut);
    EXPECT_TRUE(Contains(left.Line, ") timed out (silent for 1.5 s)")) << left.Line;

    // A newcomer that never says Hello.
    std::unique_ptr<RawPeer> mute = RawPeer::Client(host.Port());
    start = Clock::now();
    ASSERT_TRUE(PumpUntil([&] { return mute->Disconnected; }, 6.0, {mute.get()}));
    after = SecondsSince(start);
    EXPECT_GE(after, Earliest);
    EXPECT_LE(after, Latest) << "the host kept a newcomer without a Hello " << after << " s";
    EXPECT_TRUE(Contains(HostReport.str(), ": no Hello within 1.5 s\n")) << HostReport.str();

    // A guest whose host stops: the guest leaves it.
    GuestSide& waiting = AddGuest(TestIdentity(), ShortLimitMs);
    ASSERT_TRUE(PumpUntil([&] { return waiting.Guest->State() == NetGuest::Stage::Joined; }));
    PumpFor(0.2);
    std::unique_ptr<NetHost> stopped = std::move(Host);  // no longer polled
    start = Clock::now();
    ASSERT_TRUE(PumpUntil([&] { return waiting.Guest->State() == NetGuest::Stage::Closed; }, 6.0));
    after = SecondsSince(start);
    EXPECT_GE(after, Earliest);
    EXPECT_LE(after, Latest) << "the guest kept a silent host " << after << " s";
    EXPECT_EQ(waiting.Events.back().Line, "brimolund: the host at " + at + " stopped answering (silent for 1.5 s)");
}

// A guest that reaches no game gives up at its own limit: ENet's attempts
// to link back off (a limit of 2.5 s took ENet 3.5 s and more).
TEST_F(NetLoopback, AGuestThatReachesNoGameGivesUpAtItsOwnLimit)
{
    std::unique_ptr<RawPeer> host = RawPeer::Server();  // never answers
    std::ostringstream report;
    NetGuestOptions options;
    options.TimeoutMs = 2500;
    NetGuest guest({"127.0.0.1", host->Port()}, TestIdentity(), options, report);
    std::vector<NetEvent> events;
    const Clock::time_point start = Clock::now();
    while (guest.State() != NetGuest::Stage::Closed && SecondsSince(start) < 8.0) {
        PollGuest(guest, events);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double after = SecondsSince(start);
    ASSERT_EQ(events.size(), 1u) << report.str();
    EXPECT_EQ(events[0].Why, NetLeaveReason::TimedOut);
    EXPECT_EQ(events[0].Line, "brimolund: no game answered at 127.0.0.1:" + std::to_string(host->Port()));
    EXPECT_GE(after, 2.4);
    EXPECT_LE(after, 3.2) << "gave up after " << after << " s";
}

// A guest that says goodbye, however it says it, left: it is never said to
// have been silent, least of all for a limit it never reached.
TEST_F(NetLoopback, AGuestThatSaysGoodbyeLeftAndWasNotSilent)
{
    struct Case {
        const char* Name;
        std::optional<NetByeReason> Bye;  // else a bare disconnect with Data
        std::uint32_t Data;
        NetLeaveReason Why;
        const char* Ending;
    };
    const Case cases[] = {
        {"a Bye that says it timed out", NetByeReason::TimedOut, 0, NetLeaveReason::TimedOut,
         ") left: it heard nothing from this game for too long"},
        {"a disconnect that says it timed out", std::nullopt, DisconnectData(NetLeaveReason::TimedOut),
         NetLeaveReason::TimedOut, ") left: it heard nothing from this game for too long"},
        {"a disconnect without a reason", std::nullopt, 0, NetLeaveReason::Left, ") left"},
        {"a Bye that says it left", NetByeReason::Left, 0, NetLeaveReason::Left, ") left"},
    };
    NetHost& host = StartHost(HostOptions(5000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HostEvents.clear();
        std::unique_ptr<RawPeer> guest = RawPeer::Client(host.Port());
        ASSERT_TRUE(PumpUntil([&] { return guest->Connected; }, 5.0, {guest.get()}));
        guest->Send(WriteNetMessage(NetHello{NetProtocolVersion, "0.1.0", "test build"}));
        ASSERT_TRUE(PumpUntil([&] { return !EventsOf(HostEvents, NetEventKind::Joined).empty(); }, 5.0, {guest.get()}));
        PumpFor(0.5, {guest.get()});  // plays a while, answering
        if (c.Bye)
            guest->Send(WriteNetMessage(NetBye{*c.Bye}));  // the host ends the link
        else
            guest->Disconnect(c.Data);
        ASSERT_TRUE(PumpUntil([&] { return !EventsOf(HostEvents, NetEventKind::Left).empty(); }, 5.0));
        const NetEvent left = EventsOf(HostEvents, NetEventKind::Left)[0];
        EXPECT_EQ(left.Why, c.Why);
        EXPECT_TRUE(left.Line.ends_with(c.Ending)) << left.Line;
        EXPECT_FALSE(Contains(left.Line, "silent")) << left.Line;
        EXPECT_FALSE(Contains(left.Line, "timed out")) << left.Line;
    }
}

// The host raises ENet's bound on packets for a large send of its own; the
// bound on what it takes is back at once: a guest's packet of a megabyte
// after a Start of a megabyte is refused by ENet before it holds any of it.
TEST_F(NetLoopback, TheHostsPacketBoundHoldsAfterItSentALargeStart)
{
    NetHost& host = StartHost();
    GuestSide& guest = JoinGuest();
    std::unique_ptr<RawPeer> sender = RawPeer::Client(host.Port());
    ASSERT_TRUE(PumpUntil([&] { return sender->Connected; }, 5.0, {sender.get()}));
    sender->Send(WriteNetMessage(NetHello{NetProtocolVersion, "0.1.0", "test build"}));
    ASSERT_TRUE(PumpUntil([&] { return host.Seats().FreeSeats() == 1; }, 5.0, {sender.get()}));

    host.Broadcast(NetStart{"canyon", 50.0f, 50.0f, std::vector<std::uint8_t>(MaxNetStartState, 9), {}});
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(guest.Events, NetStartKind).empty(); }, 10.0, {sender.get()}));
    // Until both have acknowledged all of it and ENet has let its packet go.
    ASSERT_TRUE(PumpUntil([&] { return NetLibraryBytes() < (512u << 10); }, 10.0, {sender.get()}))
        << NetLibraryBytes() << " bytes held";
    // A reliable packet a thousand times larger than a guest may send: ENet
    // would take it in fragments into one buffer of its size, made when the
    // first fragment comes. The sender's packet is made before the count
    // starts (it is in this process too); what ENet holds for its fragments
    // on the way is a few hundred kilobytes less than the packet.
    EnetPacketPtr packet(enet_packet_create(nullptr, 1u << 20, ENET_PACKET_FLAG_RELIABLE));
    ASSERT_TRUE(packet);
    std::fill_n(packet->data, packet->dataLength, std::uint8_t{'I'});
    const std::uint64_t received = host.Traffic().ReceivedBytes;
    const std::size_t before = NetLibraryBytes();
    ResetNetPeakBytes();
    ASSERT_EQ(enet_peer_send(sender->Peer(), NetInputChannel, packet.get()), 0);
    packet.release();  // ENet's now
    ASSERT_TRUE(PumpUntil([&] { return host.Traffic().ReceivedBytes > received + (32u << 10); }, 5.0, {sender.get()}))
        << "the packet's first fragments never reached the host";
    const std::size_t grown = NetPeakBytes() - before;
    EXPECT_LT(grown, 512u << 10) << "ENet took in " << grown << " bytes of a guest's packet of 1 MiB";
    EXPECT_FALSE(Contains(HostReport.str(), "dropped Player 3")) << HostReport.str();
    EXPECT_TRUE(EventsOf(HostEvents, NetEventKind::Left).empty());
}

// Silent peers from eight addresses, four from each (as many as ENet lets
// one address have), connect, never speak, and connect again whenever they
// are dropped, while real guests join: every real guest is seated at once,
// and stays.
TEST_F(NetLoopback, SilentPeersCannotKeepAGuestOut)
{
    constexpr int Addresses = 8;
    NetHost& host = StartHost(HostOptions(2000));
    std::vector<std::unique_ptr<RawPeer>> squatters;
    for (std::uint32_t address = 0; address < Addresses; ++address)
        for (std::size_t i = 0; i < NetPeersPerAddress; ++i)
            squatters.push_back(RawPeer::Client(host.Port(), 0x7f000001u + address));
    std::vector<RawPeer*> others;
    const auto refresh = [&] {
        others.clear();
        for (std::size_t i = 0; i < squatters.size(); ++i) {
            if (squatters[i]->Disconnected)  // dropped: at once again
                squatters[i] = RawPeer::Client(host.Port(), 0x7f000001u + static_cast<std::uint32_t>(i / NetPeersPerAddress));
            others.push_back(squatters[i].get());
        }
    };
    refresh();
    // Every place is held.
    ASSERT_TRUE(PumpUntil([&] { refresh(); return host.PeersInUse() == NetHostPeers; }, 10.0, others));
    PumpFor(0.5, others);

    for (int seat = 1; seat <= NetMaxGuests; ++seat) {
        SCOPED_TRACE("guest " + std::to_string(seat));
        GuestSide& guest = AddGuest(TestIdentity(), 2000);
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(PumpUntil([&] { refresh(); return guest.Guest->State() != NetGuest::Stage::Connecting; }, 10.0,
                              others));
        EXPECT_EQ(guest.Guest->State(), NetGuest::Stage::Joined) << guest.Report.str();
        EXPECT_EQ(guest.Guest->Seat(), seat);
        EXPECT_LE(SecondsSince(start), 1.0) << "the guest waited for room";
    }
    // The squatters go on; the seated stay.
    PumpUntil([&] { refresh(); return false; }, 2.5, others);
    EXPECT_TRUE(EventsOf(HostEvents, NetEventKind::Left).empty()) << HostReport.str();
    for (const GuestSide& guest : Guests)
        EXPECT_EQ(guest.Guest->State(), NetGuest::Stage::Joined) << guest.Report.str();
    EXPECT_LE(host.PeersInUse(), NetHostPeers);
    // One line for the squatters that made way, however many did.
    const std::string report = HostReport.str();
    std::size_t lines = 0;
    for (std::size_t at = report.find("that had said nothing"); at != std::string::npos;
         at = report.find("that had said nothing", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << report;
}

// A host that sends Starts and Ends without end: a Poll hands out what came
// up to a Start, and the guest would hold the rest for its owner, without
// bound. It holds at most 4 MiB and leaves the host, saying so.
TEST_F(NetLoopback, AGuestLeavesAHostThatSendsMoreThanItCanHold)
{
    std::unique_ptr<RawPeer> host = RawPeer::Server();
    std::ostringstream report;
    NetGuest guest({"127.0.0.1", host->Port()}, TestIdentity(), {}, report);
    std::vector<NetEvent> taken;
    const Clock::time_point start = Clock::now();
    while (host->Received.empty() && SecondsSince(start) < 5.0) {
        PollGuest(guest, taken);
        host->Service();
    }
    ASSERT_FALSE(host->Received.empty()) << "the Hello";
    host->Send(WriteNetMessage(NetWelcome{1, "test build"}));
    const std::vector<std::uint8_t> begin = WriteNetMessage(NetStart{"canyon", 1.0f, 1.0f, {1}, {}});
    const std::vector<std::uint8_t> end = WriteNetMessage(NetEnd{-1, 0});
    const std::vector<std::uint8_t> large = WriteNetMessage(NetStart{"canyon", 1.0f, 1.0f,
                                                                     std::vector<std::uint8_t>(MaxNetStartState, 3), {}});
    int sent = 0;
    while (guest.State() != NetGuest::Stage::Closed && SecondsSince(start) < 60.0) {
        // Pairs as fast as ENet takes them, a Start of a megabyte among them.
        for (int i = 0; i < 200 && host->Peer() && QueuedBytes(host->Peer()) < (256u << 10); ++i, ++sent) {
            host->Send(sent % 2000 == 1000 ? large : begin);
            host->Send(end);
        }
        for (int i = 0; i < 20; ++i) {
            PollGuest(guest, taken);
            host->Service();
        }
    }
    ASSERT_EQ(guest.State(), NetGuest::Stage::Closed) << "still joined after " << sent << " pairs";
    const std::vector<NetEvent> left = EventsOf(taken, NetEventKind::Left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Why, NetLeaveReason::Malformed);
    EXPECT_EQ(left[0].Line, "brimolund: left the host at 127.0.0.1:" + std::to_string(host->Port()) +
                                ": it sent more than 4 MiB this game had not yet taken");
    EXPECT_TRUE(Contains(report.str(), left[0].Line + "\n"));
}

// A name is looked up without holding the caller: the guest is connecting
// at once, and joins once the name is found.
TEST_F(NetLoopback, AGuestLooksANameUpWithoutWaiting)
{
    NetHost& host = StartHost();
    GuestSide& side = Guests.emplace_back();
    NetGuestOptions options;
    options.TimeoutMs = 2000;
    const Clock::time_point start = Clock::now();
    side.Guest = std::make_unique<NetGuest>(NetEndpoint{"localhost", host.Port()}, TestIdentity(), options, side.Report);
    EXPECT_EQ(side.Guest->State(), NetGuest::Stage::Connecting);
    EXPECT_LT(SecondsSince(start), 0.5);
    ASSERT_TRUE(PumpUntil([&] { return side.Guest->State() != NetGuest::Stage::Connecting; }));
    EXPECT_EQ(side.Guest->State(), NetGuest::Stage::Joined) << side.Report.str();

    // A guest given up during its lookup says nothing and tells no one.
    std::ostringstream quiet;
    auto abandoned = std::make_unique<NetGuest>(NetEndpoint{"localhost", host.Port()}, TestIdentity(), options, quiet);
    EXPECT_TRUE(abandoned->Send(NetBye{NetByeReason::Left}));
    EXPECT_EQ(abandoned->State(), NetGuest::Stage::Closed);
    abandoned.reset();
    EXPECT_EQ(quiet.str(), "");
}

}  // namespace
