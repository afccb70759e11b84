// A host and its guests on loopback: the handshake, a match's messages both
// ways, refusals with their lines on both sides, leavers and silent peers,
// and peers that break the protocol, on either side.
#include "NetLoopback.h"
#include "NetSamples.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Reports are checked by fragments, because the peer's port in each line changes from run to run.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string HostAt(const NetHost& host) { return "the host at 127.0.0.1:" + std::to_string(host.Port()); }

// Builds a Start whose state bytes vary, so a fragment lost, doubled or reordered on the way would
// make the guest's copy compare unequal. The i * 31 term repeats every 256 bytes, and the i >> 11
// term shifts that pattern by one every 2048 bytes.
NetStart StartOf(std::size_t stateBytes)
{
    NetStart start{"canyon", 50.0f, 50.0f, std::vector<std::uint8_t>(stateBytes), {}};
    for (std::size_t i = 0; i < stateBytes; ++i)
        start.State[i] = static_cast<std::uint8_t>(i * 31 + (i >> 11));
    return start;
}

// FrameOf(2) is frame 2 whose body is fourteen bytes of value 2; a larger body size is used to
// fill the host's queue.
NetFrame FrameOf(std::uint32_t number, std::size_t bytes = 14)
{
    return {number, std::vector<std::uint8_t>(bytes, static_cast<std::uint8_t>(number))};
}

// One guest joins and is seated at 1, which both reports name Player 2. A large Start, three
// frames, an Input back and an End then cross, and each must arrive unchanged and in order.
TEST_F(NetLoopback, AGuestJoinsAndAMatchGoesBothWays)
{
    NetHost& host = StartHost();
    GuestSide& guest = JoinGuest();
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(guest.Events, NetLobbyKind).empty(); }));
    EXPECT_EQ(guest.Guest->Seat(), 1);
    EXPECT_EQ(EventsOf(HostEvents, NetEventKind::Joined, 1).size(), 1u);
    EXPECT_EQ(EventsOf(guest.Events, NetEventKind::Joined, 1).size(), 1u);
    // The Lobby's Taken mask sets bit seat-1 for each taken seat, so one guest at seat 1 gives
    // 0b001; InMatch is false before any Start.
    EXPECT_EQ(std::get<NetLobby>(MessagesOf(guest.Events, NetLobbyKind).back()), (NetLobby{0b001, false}));
    EXPECT_TRUE(Contains(HostReport.str(), "brimolund: Player 2 (127.0.0.1:")) << HostReport.str();
    EXPECT_TRUE(Contains(guest.Report.str(), "brimolund: joined " + HostAt(host) + " as Player 2"))
        << guest.Report.str();

    // A start state of 600 KB crosses in many fragments, whole.
    const NetStart start = StartOf(600u << 10);
    // The 600 KiB state is far larger than one packet, so it crosses in many fragments, and the
    // guest must rebuild it byte for byte.
    host.Broadcast(start);
    // The frames follow the Start at once; the guest must see all three after it, and its latest
    // Lobby then reports InMatch.
    for (std::uint32_t number = 0; number < 3; ++number)
        host.Broadcast(FrameOf(number));
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(guest.Events, NetFrameKind).size() == 3; }));
    ASSERT_EQ(MessagesOf(guest.Events, NetStartKind).size(), 1u);
    EXPECT_TRUE(std::get<NetStart>(MessagesOf(guest.Events, NetStartKind)[0]) == start);
    EXPECT_EQ(std::get<NetFrame>(MessagesOf(guest.Events, NetFrameKind)[2]), FrameOf(2));
    EXPECT_EQ(std::get<NetLobby>(MessagesOf(guest.Events, NetLobbyKind).back()), (NetLobby{0b001, true}));
    EXPECT_TRUE(guest.Guest->InMatch());

    // The Input must reach the host equal to what was sent, and as the only Message event from
    // seat 1.
    NetInput input;
    input.Through = 40000;
    input.Moments = {NetMoment{33000, {ReplayKeyW | ReplayKeyA, ReplayButtonRight, 640, 12}, 1, false}};
    EXPECT_TRUE(guest.Guest->Send(input));
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(HostEvents, NetInputKind).empty(); }));
    EXPECT_EQ(EventsOf(HostEvents, NetEventKind::Message, 1).size(), 1u);
    EXPECT_EQ(std::get<NetInput>(MessagesOf(HostEvents, NetInputKind)[0]), input);

    // The End reaches the guest unchanged; a Lobby with InMatch false follows it, and after that
    // neither the guest nor the host's seats count a match.
    host.Broadcast(NetEnd{1, 0xfeedull});
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(guest.Events, NetEndKind).empty(); }));
    EXPECT_EQ(std::get<NetEnd>(MessagesOf(guest.Events, NetEndKind)[0]), (NetEnd{1, 0xfeedull}));
    ASSERT_TRUE(PumpUntil([&] { return !std::get<NetLobby>(MessagesOf(guest.Events, NetLobbyKind).back()).InMatch; }));
    EXPECT_FALSE(guest.Guest->InMatch());
    EXPECT_FALSE(host.Seats().InMatch());
    EXPECT_TRUE(EventsOf(guest.Events, NetEventKind::Left).empty());
}

// Another build or version is refused at once, with one line on each side
// that names both.
TEST_F(NetLoopback, AGuestOfAnotherBuildOrVersionIsRefusedWithItsLine)
{
    // Each line names the other side's value first and its own value as "this game"; the host's
    // version line adds the word "version", the guest's does not.
    struct Case {
        NetIdentity Guest;
        std::string HostLine;
        std::string GuestLine;
    };
    const Case cases[] = {
        {{"0.1.0", "other build"}, "it runs another build (other build; this game: test build)",
         "it runs another build (test build; this game: other build)"},
        {{"0.2.0", "test build"}, "it runs another version (version 0.2.0; this game: version 0.1.0)",
         "it runs another version (0.1.0; this game: 0.2.0)"},
    };
    NetHost& host = StartHost();
    for (const Case& c : cases) {
        // Each refused guest is added to the same host; a refusal must close the guest without
        // giving it a seat.
        GuestSide& guest = AddGuest(c.Guest);
        ASSERT_TRUE(PumpUntil([&] { return guest.Guest->State() == NetGuest::Stage::Closed; }));
        const std::vector<NetEvent> refused = EventsOf(guest.Events, NetEventKind::Refused);
        ASSERT_EQ(refused.size(), 1u) << guest.Report.str();
        EXPECT_EQ(refused[0].Line, "brimolund: refused by " + HostAt(host) + ": " + c.GuestLine);
        // The guest's report must be exactly the refusal line, so no further line, such as a Left,
        // follows a refusal.
        EXPECT_EQ(guest.Report.str(), refused[0].Line + "\n");
        EXPECT_TRUE(Contains(HostReport.str(), "brimolund: refused a guest from 127.0.0.1:")) << HostReport.str();
        EXPECT_TRUE(Contains(HostReport.str(), ": " + c.HostLine + "\n")) << HostReport.str();
        EXPECT_TRUE(EventsOf(guest.Events, NetEventKind::Left).empty());
    }
    // After both refusals, all three seats are still free and the host has produced no event. The
    // refused peers' links close afterwards, hence the wait for zero peers in use.
    EXPECT_EQ(host.Seats().FreeSeats(), 3);
    EXPECT_TRUE(HostEvents.empty());
    EXPECT_TRUE(PumpUntil([&] { return host.PeersInUse() == 0; })) << "the refused leave";
}

// Three guests fill seats 1 to 3, and the fourth is refused because the game is full. When the
// guest at seat 2 leaves, the other guests see the seat freed, and the next guest to join is given
// seat 2 again.
TEST_F(NetLoopback, AFourthGuestIsRefusedAndALeaversSeatGoesToTheNext)
{
    NetHost& host = StartHost();
    for (int seat = 1; seat <= 3; ++seat)
        EXPECT_EQ(JoinGuest().Guest->Seat(), seat);
    GuestSide& fourth = AddGuest();
    ASSERT_TRUE(PumpUntil([&] { return fourth.Guest->State() == NetGuest::Stage::Closed; }));
    ASSERT_EQ(EventsOf(fourth.Events, NetEventKind::Refused).size(), 1u);
    EXPECT_EQ(fourth.Events[0].Line, "brimolund: refused by " + HostAt(host) + ": the game is full");
    EXPECT_TRUE(Contains(HostReport.str(), ": the game is full\n"));

    // Destroying the NetGuest is enough for the host to see a Left for seat 2 with reason Left,
    // not a timeout.
    Guests[1].Guest.reset();  // Player 3 leaves
    ASSERT_TRUE(PumpUntil([&] { return !EventsOf(HostEvents, NetEventKind::Left).empty(); }));
    const NetEvent left = EventsOf(HostEvents, NetEventKind::Left)[0];
    EXPECT_EQ(left.Seat, 2);
    EXPECT_EQ(left.Why, NetLeaveReason::Left);
    EXPECT_TRUE(Contains(left.Line, "Player 3 (127.0.0.1:")) << left.Line;
    // Waits on the first guest's latest Lobby rather than on the host, so the freed seat is known
    // to the other guests too: bits 0 and 2 stay set and bit 1 clears.
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<NetMessage> lobbies = MessagesOf(Guests[0].Events, NetLobbyKind);
        return std::get<NetLobby>(lobbies.back()).Taken == 0b101;
    }));
    EXPECT_EQ(JoinGuest().Guest->Seat(), 2);
}

// A guest who joins during a match waits: no frames of that match, the
// next match from its Start.
TEST_F(NetLoopback, AGuestJoiningDuringAMatchPlaysFromTheNext)
{
    NetHost& host = StartHost();
    GuestSide& first = JoinGuest();
    host.Broadcast(StartOf(100));
    host.Broadcast(FrameOf(0));
    // The late guest joins after the Start and frame 0 have gone out. The host logs that it plays
    // from the next match, and it is sent neither frame 1 nor the End.
    GuestSide& late = JoinGuest();
    EXPECT_TRUE(Contains(HostReport.str(), "Player 3 (127.0.0.1:"));
    EXPECT_TRUE(Contains(HostReport.str(), "joined and plays from the next match"));
    host.Broadcast(FrameOf(1));
    host.Broadcast(NetEnd{0, 1});
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(first.Events, NetEndKind).empty(); }));
    PumpFor(0.1);
    EXPECT_EQ(MessagesOf(first.Events, NetFrameKind).size(), 2u);
    EXPECT_TRUE(MessagesOf(late.Events, NetFrameKind).empty());
    EXPECT_TRUE(MessagesOf(late.Events, NetEndKind).empty());
    // Its first Lobby already shows a match under way, which is how the late guest learns why no
    // frames come.
    EXPECT_TRUE(std::get<NetLobby>(MessagesOf(late.Events, NetLobbyKind).front()).InMatch);

    // The next Start is the late guest's first; frame numbering starts again at 0, and one frame
    // reaching it shows it now plays.
    host.Broadcast(StartOf(100));
    host.Broadcast(FrameOf(0));
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(late.Events, NetFrameKind).size() == 1; }));
    EXPECT_TRUE(late.Guest->InMatch());
    EXPECT_TRUE(EventsOf(late.Events, NetEventKind::Left).empty());
}

TEST_F(NetLoopback, LeavingTellsTheOtherSideWhy)
{
    NetHost& host = StartHost();
    GuestSide& diverging = JoinGuest();
    GuestSide& staying = JoinGuest();
    // Send of a Bye closes the guest at once, without a Poll. The host turns a Diverged Bye into a
    // Left with reason Diverged and frees the seat, which leaves two seats free.
    EXPECT_TRUE(diverging.Guest->Send(NetBye{NetByeReason::Diverged}));
    EXPECT_EQ(diverging.Guest->State(), NetGuest::Stage::Closed);
    ASSERT_TRUE(PumpUntil([&] { return !EventsOf(HostEvents, NetEventKind::Left).empty(); }));
    EXPECT_EQ(EventsOf(HostEvents, NetEventKind::Left)[0].Why, NetLeaveReason::Diverged);
    EXPECT_TRUE(Contains(HostReport.str(), "Player 2 (127.0.0.1:")) << HostReport.str();
    EXPECT_TRUE(Contains(HostReport.str(), ") left: its match differed from this one\n")) << HostReport.str();
    EXPECT_EQ(host.Seats().FreeSeats(), 2);

    // The address text is taken while the host still exists. After the reset, the remaining guest
    // gets a single Left with reason Closed rather than a timeout.
    const std::string at = HostAt(host);
    Host.reset();  // the host closes
    ASSERT_TRUE(PumpUntil([&] { return staying.Guest->State() == NetGuest::Stage::Closed; }));
    const std::vector<NetEvent> left = EventsOf(staying.Events, NetEventKind::Left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Why, NetLeaveReason::Closed);
    EXPECT_EQ(left[0].Line, "brimolund: " + at + " closed the game");
}

// A guest whose machine stops answering is timed out, and its seat freed;
// so is a host, for its guest; and a newcomer that never says Hello.
TEST_F(NetLoopback, SilentPeersAreTimedOut)
{
    // With a 500 ms limit, the window of 0.4 to 3.0 s below leaves room for ping intervals and a
    // loaded machine's polls.
    NetHost& host = StartHost(HostOptions(500));
    GuestSide& vanishing = JoinGuest();
    // Frozen stops the fixture from polling this guest, so it goes silent while its link stays
    // open.
    vanishing.Frozen = true;
    const Clock::time_point frozen = Clock::now();
    ASSERT_TRUE(PumpUntil([&] { return !EventsOf(HostEvents, NetEventKind::Left).empty(); }));
    const double after = std::chrono::duration<double>(Clock::now() - frozen).count();
    EXPECT_GE(after, 0.4);
    EXPECT_LE(after, 3.0);
    const NetEvent left = EventsOf(HostEvents, NetEventKind::Left)[0];
    EXPECT_EQ(left.Seat, 1);
    EXPECT_EQ(left.Why, NetLeaveReason::TimedOut);
    EXPECT_TRUE(Contains(left.Line, ") timed out (silent for 500 ms)")) << left.Line;
    EXPECT_EQ(host.Seats().FreeSeats(), 3);

    // A raw ENet client links but never sends a Hello; the host must drop it under the same 500 ms
    // limit and log the limit it kept.
    std::unique_ptr<RawPeer> mute = RawPeer::Client(host.Port());
    ASSERT_TRUE(PumpUntil([&] { return mute->Connected; }, 5.0, {mute.get()}));
    ASSERT_TRUE(PumpUntil([&] { return mute->Disconnected; }, 5.0, {mute.get()}));
    EXPECT_TRUE(Contains(HostReport.str(), ": no Hello within 500 ms\n")) << HostReport.str();

    GuestSide& waiting = AddGuest(TestIdentity(), 500);
    ASSERT_TRUE(PumpUntil([&] { return waiting.Guest->State() == NetGuest::Stage::Joined; }));
    const std::string at = HostAt(host);
    // Moving the host out keeps it alive but unpolled, so the guest meets silence rather than a
    // close, and times out at its own 500 ms.
    std::unique_ptr<NetHost> stopped = std::move(Host);  // no longer polled
    ASSERT_TRUE(PumpUntil([&] { return waiting.Guest->State() == NetGuest::Stage::Closed; }));
    ASSERT_EQ(EventsOf(waiting.Events, NetEventKind::Left).size(), 1u);
    EXPECT_EQ(waiting.Events.back().Why, NetLeaveReason::TimedOut);
    EXPECT_EQ(waiting.Events.back().Line, "brimolund: " + at + " stopped answering (silent for 500 ms)");
}

// Polls `guest` (and `other`) until it is closed or 5 s pass; its events.
std::vector<NetEvent> PollUntilClosed(NetGuest& guest, RawPeer* other = nullptr)
{
    // The 5 s deadline keeps a guest that never closes from holding up the test; the caller then
    // checks the events it got.
    std::vector<NetEvent> events;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (guest.State() != NetGuest::Stage::Closed && Clock::now() < end) {
        std::vector<NetEvent> polled = guest.Poll();
        events.insert(events.end(), polled.begin(), polled.end());
        if (other)
            other->Service();
    }
    return events;
}

TEST_F(NetLoopback, NoGameAtTheAddressOrNoAnswerEndsInALine)
{
    // A port held by an ENet host that never answers anything.
    std::unique_ptr<RawPeer> silent = RawPeer::Server();
    std::ostringstream report;
    NetGuestOptions options;
    options.TimeoutMs = 500;
    // The raw server is never serviced here, so the ENet link is never made, and the guest says no
    // game answered rather than naming the Hello.
    NetGuest lost({"127.0.0.1", silent->Port()}, TestIdentity(), options, report);
    std::vector<NetEvent> events = PollUntilClosed(lost);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Kind, NetEventKind::Left);
    EXPECT_EQ(events[0].Line, "brimolund: no game answered at 127.0.0.1:" + std::to_string(silent->Port()));

    // One that takes the link but never answers the Hello.
    std::unique_ptr<RawPeer> mute = RawPeer::Server();
    NetGuest waiting({"127.0.0.1", mute->Port()}, TestIdentity(), options, report);
    // Here the server is serviced, so the link is made and only the Hello goes unanswered; the
    // line then names the guest's own 500 ms limit.
    events = PollUntilClosed(waiting, mute.get());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Why, NetLeaveReason::TimedOut);
    EXPECT_EQ(events[0].Line, "brimolund: the host at 127.0.0.1:" + std::to_string(mute->Port()) +
                                  " did not answer the Hello within 500 ms");
}

// A peer that breaks the protocol is dropped with one line, and the host
// goes on serving the others.
TEST_F(NetLoopback, APeerSendingGarbageIsDroppedAndTheRestServed)
{
    NetHost& host = StartHost();
    GuestSide& honest = JoinGuest();
    host.Broadcast(StartOf(100));

    // Seated, then an Input out of bounds.
    std::unique_ptr<RawPeer> seated = RawPeer::Client(host.Port());
    ASSERT_TRUE(PumpUntil([&] { return seated->Connected; }, 5.0, {seated.get()}));
    seated->Send(WriteNetMessage(NetHello{NetProtocolVersion, "0.1.0", "test build"}));
    ASSERT_TRUE(PumpUntil([&] { return !EventsOf(HostEvents, NetEventKind::Joined, 2).empty(); }, 5.0, {seated.get()}));
    // An Input whose keys are 0xff, beyond the highest allowed 0x1f, sent on the Input channel by
    // a peer that already holds seat 2.
    NetInput input;
    input.Moments = {NetMoment{}};
    input.Moments[0].Input.Keys = 0xff;
    seated->Send(WriteNetMessage(input), NetInputChannel);
    // A newcomer whose first packet is no message.
    std::unique_ptr<RawPeer> newcomer = RawPeer::Client(host.Port());
    ASSERT_TRUE(PumpUntil([&] { return newcomer->Connected; }, 5.0, {newcomer.get(), seated.get()}));
    // Three bytes whose first, 0x00, is no message kind. The newcomer holds no seat, so it is
    // refused without a Left event, and only the seated peer's drop appears among the host's Left
    // events.
    newcomer->Send({0x00, 0x01, 0x02});

    // Frames keep going out while both bad peers are dropped; the honest guest must get all of
    // them and frame 20 after, 21 in all.
    for (std::uint32_t number = 0; number < 20; ++number)
        host.Broadcast(FrameOf(number));
    ASSERT_TRUE(PumpUntil([&] { return seated->Disconnected && newcomer->Disconnected; }, 5.0,
                          {newcomer.get(), seated.get()}));
    const std::vector<NetEvent> left = EventsOf(HostEvents, NetEventKind::Left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Seat, 2);
    EXPECT_EQ(left[0].Why, NetLeaveReason::Malformed);
    EXPECT_TRUE(Contains(left[0].Line, "brimolund: dropped Player 3 (127.0.0.1:")) << left[0].Line;
    EXPECT_TRUE(Contains(left[0].Line, "): it sent an Input with keys 0xff beyond 0x1f")) << left[0].Line;
    EXPECT_TRUE(Contains(HostReport.str(), ": it sent a packet of unknown kind 0x00\n")) << HostReport.str();
    // The newcomer was told why before it went.
    ASSERT_FALSE(newcomer->Received.empty());
    // The newcomer's first received packet must read as a message from a host: a Refused with
    // reason Malformed.
    const NetRead refused = ReadNetMessage(newcomer->Received[0].data(), newcomer->Received[0].size(), NetSender::Host);
    ASSERT_TRUE(refused.Message);
    EXPECT_EQ(std::get<NetRefused>(*refused.Message).Reason, NetRefusal::Malformed);

    host.Broadcast(FrameOf(20));
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(honest.Events, NetFrameKind).size() == 21; }));
    EXPECT_TRUE(EventsOf(honest.Events, NetEventKind::Left).empty());
    EXPECT_EQ(host.Seats().FreeSeats(), 2);
}

// A host is untrusted too: a guest leaves one that breaks the protocol, with
// the line.
TEST_F(NetLoopback, AGuestLeavesAHostThatBreaksTheProtocol)
{
    // Each case starts with a raw host that waits for the guest's Hello and then sends its
    // scripted packets. The guest must leave exactly once, with reason Malformed and the case's
    // line.
    const std::vector<std::uint8_t> welcome = WriteNetMessage(NetWelcome{1, "test build"});
    const std::vector<std::uint8_t> start = WriteNetMessage(StartOf(10));
    struct Case {
        const char* Name;
        std::vector<std::vector<std::uint8_t>> Sent;
        const char* Line;
    };
    const Case cases[] = {
        {"a lobby first", {WriteNetMessage(NetLobby{1, false})}, "it sent a Lobby before its Welcome"},
        {"a frame outside a match", {welcome, WriteNetMessage(FrameOf(0))}, "it sent a Frame outside a match"},
        {"a frame out of order", {welcome, start, WriteNetMessage(FrameOf(1))}, "it sent frame 1 where frame 0 was due"},
        {"a second start", {welcome, start, start}, "it sent a Start during a match"},
        {"an end outside a match", {welcome, WriteNetMessage(NetEnd{0, 0})}, "it sent an End outside a match"},
        {"a second welcome", {welcome, welcome}, "it sent a Welcome after its Welcome"},
        {"a guest's kind", {welcome, WriteNetMessage(NetInput{})}, "it sent an Input, which a host does not send"},
        {"garbage", {welcome, {'F', 1}}, "it sent a Frame that ends inside a field"},
        {"another build's welcome", {WriteNetMessage(NetWelcome{1, "other build"})},
         "it runs another build (other build; this game: test build)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<RawPeer> host = RawPeer::Server();
        std::ostringstream report;
        NetGuest guest({"127.0.0.1", host->Port()}, TestIdentity(), {}, report);
        std::vector<NetEvent> events;
        const auto poll = [&] {
            std::vector<NetEvent> polled = guest.Poll();
            events.insert(events.end(), polled.begin(), polled.end());
            host->Service();
        };
        // One deadline covers both the wait for the Hello and the wait for the guest to close.
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        while (host->Received.empty() && Clock::now() < end)
            poll();
        ASSERT_FALSE(host->Received.empty()) << "the Hello";
        for (const std::vector<std::uint8_t>& packet : c.Sent)
            host->Send(packet);
        while (guest.State() != NetGuest::Stage::Closed && Clock::now() < end)
            poll();
        // Events that come after a Start are handed out only by the next Poll, so without this one
        // the Left could still be held back.
        poll();  // what came after a Start waits for the Poll after it
        const std::vector<NetEvent> left = EventsOf(events, NetEventKind::Left);
        ASSERT_EQ(left.size(), 1u) << report.str();
        EXPECT_EQ(left[0].Why, NetLeaveReason::Malformed);
        EXPECT_EQ(left[0].Line, "brimolund: left the host at 127.0.0.1:" + std::to_string(host->Port()) + ": " + c.Line);
    }
}

// A guest that answers ENet's pings but takes nothing in is dropped before
// what waits for it passes MaxNetQueuedBytes.
TEST_F(NetLoopback, AGuestThatTakesNothingIsDroppedAtTheQueuesBound)
{
    NetHost& host = StartHost(HostOptions(10000));
    GuestSide& stuck = JoinGuest();
    stuck.Frozen = true;
    host.Broadcast(StartOf(100));
    // MaxNetQueuedBytes / MaxNetFrameBody frames of the largest body reach the bound, and eight
    // more push past it; the loop stops at the first Left, so this is only an upper count.
    const std::size_t frames = MaxNetQueuedBytes / MaxNetFrameBody + 8;
    for (std::uint32_t number = 0; number < frames && EventsOf(HostEvents, NetEventKind::Left).empty(); ++number) {
        host.Broadcast(FrameOf(number, MaxNetFrameBody));
        // Polling after each Broadcast lets the host check the frozen guest's queue frame by
        // frame, as the game's loop would. The 10 s limit keeps a timeout out of the way, so the
        // drop is Behind.
        std::vector<NetEvent> events = host.Poll();
        HostEvents.insert(HostEvents.end(), events.begin(), events.end());
    }
    const std::vector<NetEvent> left = EventsOf(HostEvents, NetEventKind::Left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Why, NetLeaveReason::Behind);
    EXPECT_TRUE(Contains(left[0].Line, "more than 2 MiB waited to be delivered to it")) << left[0].Line;
}

TEST_F(NetLoopback, APortInUseIsOneLine)
{
    NetHost& first = StartHost();
    NetHostOptions options = HostOptions();
    // A second host on the first one's port must fail: it is not listening, its Poll gives
    // nothing, and its report is exactly one line.
    options.Port = first.Port();
    std::ostringstream report;
    NetHost second(TestIdentity(), options, report);
    EXPECT_FALSE(second.Listening());
    EXPECT_TRUE(second.Poll().empty());
    EXPECT_EQ(report.str(), "brimolund: cannot host on port " + std::to_string(first.Port()) +
                                ": the port is taken or may not be opened\n");
}

TEST_F(NetLoopback, TheOwnersMessagesAreCheckedBeforeTheyGo)
{
    NetHost& host = StartHost();
    GuestSide& guest = JoinGuest();
    // The host refuses three sends before they go: an empty frame body, a Welcome, and a Lobby to
    // seat 2, where no guest sits. The first two are checked for their "not sent" lines.
    EXPECT_FALSE(host.Send(1, NetFrame{0, {}}));
    EXPECT_FALSE(host.Send(1, NetWelcome{1, "x"}));
    EXPECT_FALSE(host.Send(2, NetLobby{}));  // no guest there
    EXPECT_TRUE(Contains(HostReport.str(), "not sent: a frame body of 0 bytes")) << HostReport.str();
    EXPECT_TRUE(Contains(HostReport.str(), "not sent: Welcome is not for the host's owner to send"));
    NetInput wild;
    wild.Moments = {NetMoment{}};
    // A pointer coordinate of 200000 is out of range, so the guest refuses the Input; it also
    // refuses a Lobby, which is not for its owner to send.
    wild.Moments[0].Input.MouseX = 200000;
    EXPECT_FALSE(guest.Guest->Send(wild));
    EXPECT_FALSE(guest.Guest->Send(NetLobby{}));
    EXPECT_TRUE(Contains(guest.Report.str(), "not sent: a pointer coordinate 200000")) << guest.Report.str();
    EXPECT_TRUE(Contains(guest.Report.str(), "not sent: a Lobby is not for the guest's owner to send"));
}

}  // namespace
