// Games announced on the local network, on loopback only: the datagram's
// reader refuses whatever breaks its layout; a listener hears an announcer,
// follows its free seats, forgets it after 3 s of silence, and stays bounded
// under junk. Times are given, so that expiry needs no waiting.
#include "net/LanGames.h"

#include "NetSamples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Reads the bytes through a GuardedBytes copy built from them, rather than through the vector's
// own storage.
LanRead ReadGuarded(const std::vector<std::uint8_t>& bytes)
{
    const GuardedBytes guarded(std::string(bytes.begin(), bytes.end()));
    return ReadLanAnnouncement(reinterpret_cast<const std::uint8_t*>(guarded.Data()), guarded.Size());
}

TEST(LanAnnouncement, ComesBackAsWrittenAndRefusesWhatBreaksIt)
{
    const LanAnnouncement announcement{NetProtocolVersion, 30610, 2, "0.1.0"};
    const std::vector<std::uint8_t> bytes = WriteLanAnnouncement(announcement);
    ASSERT_TRUE(ReadGuarded(bytes).Announcement);
    EXPECT_EQ(*ReadGuarded(bytes).Announcement, announcement);
    // Keeps the valid datagram as a fuzzing seed, sent as from a host.
    KeepAsNetFuzzSeed("lan-announcement", NetSender::Host, bytes);
    // Every field at its largest gives exactly MaxLanAnnouncementBytes, and a foreign protocol
    // number is still read.
    const LanAnnouncement largest{0xffff, 65535, 3, std::string(MaxReplayVersionLength, '~')};
    EXPECT_EQ(WriteLanAnnouncement(largest).size(), MaxLanAnnouncementBytes);
    EXPECT_TRUE(ReadGuarded(WriteLanAnnouncement(largest)).Announcement) << "another protocol's game is listed";

    // Every proper prefix, from zero bytes up, must be refused.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ReadGuarded({bytes.begin(), bytes.begin() + static_cast<long>(cut)}).Announcement) << cut;
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Refusal;
    };
    // One extra zero byte after a complete announcement must be refused as left over.
    std::vector<std::uint8_t> trailing = bytes;
    trailing.push_back(0);
    std::vector<std::uint8_t> magic = bytes;
    magic[0] = 'X';
    // Each refusal is matched as a substring of Problem, so the wording around it may change.
    const Case cases[] = {
        {"trailing bytes", trailing, "1 bytes left over"},
        {"another magic", magic, "no announcement"},
        {"oversized", std::vector<std::uint8_t>(MaxLanAnnouncementBytes + 1, 'B'), "more than 42"},
        {"port 0", WriteLanAnnouncement({1, 0, 2, "0.1.0"}), "game port 0"},
        {"four free seats", WriteLanAnnouncement({1, 30610, 4, "0.1.0"}), "4 free seats"},
        {"a version with a newline", WriteLanAnnouncement({1, 30610, 1, "0.1\n"}), "printable"},
        {"a version of 33", WriteLanAnnouncement({1, 30610, 1, std::string(33, '1')}), "more than"},
    };
    for (const Case& c : cases) {
        const LanRead read = ReadGuarded(c.Bytes);
        EXPECT_FALSE(read.Announcement) << c.Name;
        EXPECT_NE(read.Problem.find(c.Refusal), std::string::npos) << c.Name << ": " << read.Problem;
    }
}

// A datagram socket of the test's, for junk and for many games at once.
class Sender {
public:
    explicit Sender(std::uint16_t port)
    {
        // ENet keeps the host address in network order, hence the conversion of 127.0.0.1.
        To.host = ENET_HOST_TO_NET_32(0x7f000001);
        To.port = port;
    }
    void Send(const std::vector<std::uint8_t>& bytes)
    {
        // ENetBuffer takes a non-const pointer, so the const is cast away; the send result is not
        // checked.
        ENetBuffer buffer = {const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
        enet_socket_send(Socket.Get(), &To, &buffer, 1);
    }

private:
    LanSocket Socket;
    ENetAddress To = {};
};

// Polls `listener` at the time `now` until `done` or 2 s of real time.
bool ListenUntil(LanListener& listener, LanClock::time_point now, const std::function<bool()>& done)
{
    // Only real time runs out here. `now` stays fixed, so the listener's expiry never advances
    // while waiting.
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end) {
        listener.Poll(now);
        if (done())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(LanGames, AnAnnouncedGameIsHeardFollowedAndForgotten)
{
    std::ostringstream report;
    LanOptions options;
    // With port 0 the announcer is pointed at whatever port the listener reports.
    options.DiscoveryPort = 0;
    options.LoopbackOnly = true;
    LanListener listener(options, report);
    ASSERT_TRUE(listener.Listening()) << report.str();
    options.DiscoveryPort = listener.Port();
    LanAnnouncer announcer(4567, "0.1.0", options, report);
    ASSERT_TRUE(announcer.Open());

    const LanClock::time_point start = LanClock::now();
    announcer.Tick(2, start);
    ASSERT_TRUE(ListenUntil(listener, start, [&] { return !listener.Games().empty(); }));
    ASSERT_EQ(listener.Games().size(), 1u);
    EXPECT_EQ(listener.Games()[0].Address, "127.0.0.1");
    EXPECT_EQ(listener.Games()[0].Announced, (LanAnnouncement{NetProtocolVersion, 4567, 2, "0.1.0"}));

    // Once a second, not more.
    announcer.Tick(1, start + 500ms);
    std::this_thread::sleep_for(50ms);
    listener.Poll(start + 500ms);
    EXPECT_EQ(listener.Games()[0].Announced.FreeSeats, 2);
    announcer.Tick(1, start + 1s);
    ASSERT_TRUE(ListenUntil(listener, start + 1s, [&] { return listener.Games()[0].Announced.FreeSeats == 1; }));
    ASSERT_EQ(listener.Games().size(), 1u);

    // The game was last heard at the poll at start + 1 s. At 3.9 s it stays; at 4 s, 3 s after
    // that, it is dropped.
    listener.Poll(start + 3900ms);
    EXPECT_EQ(listener.Games().size(), 1u);
    listener.Poll(start + 4s);
    EXPECT_TRUE(listener.Games().empty()) << "silent for 3 s";
    // A normal exchange writes nothing to the report.
    EXPECT_EQ(report.str(), "");
}

TEST(LanGames, AListenerStaysBoundedUnderJunkAndManyGames)
{
    std::ostringstream report;
    LanOptions options;
    options.DiscoveryPort = 0;
    options.LoopbackOnly = true;
    LanListener listener(options, report);
    ASSERT_TRUE(listener.Listening()) << report.str();
    Sender sender(listener.Port());
    const LanClock::time_point now = LanClock::now();

    sender.Send({'j', 'u', 'n', 'k'});
    sender.Send(std::vector<std::uint8_t>(1400, 'B'));  // larger than the reader's buffer
    // The 4-byte and the 1400-byte datagrams are both counted as refused.
    ASSERT_TRUE(ListenUntil(listener, now, [&] { return listener.RefusedDatagrams() == 2; }));
    const std::string lines = report.str();
    // The report starts with the first refusal and holds a single line: later refusals are counted
    // but not written.
    EXPECT_EQ(lines.rfind("brimolund: ignored a datagram that is no announcement from 127.0.0.1:", 0), 0u) << lines;
    EXPECT_NE(lines.find("on the discovery port (further ones are not said)\n"), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    EXPECT_TRUE(listener.Games().empty());

    // No more than MaxLanDatagramsPerPoll a frame.
    for (int i = 0; i < 3 * MaxLanDatagramsPerPoll; ++i)
        sender.Send({'x'});
    std::this_thread::sleep_for(100ms);
    // A single poll takes only MaxLanDatagramsPerPoll of the waiting datagrams; the rest arrive
    // over later polls.
    listener.Poll(now);
    EXPECT_EQ(listener.RefusedDatagrams(), 2u + MaxLanDatagramsPerPoll);
    ASSERT_TRUE(ListenUntil(listener, now, [&] { return listener.RefusedDatagrams() == 2u + 3 * MaxLanDatagramsPerPoll; }));

    // No more than MaxLanGames games.
    for (std::uint16_t port = 1; port <= MaxLanGames + 4; ++port)
        sender.Send(WriteLanAnnouncement({NetProtocolVersion, port, 3, "0.1.0"}));
    ASSERT_TRUE(ListenUntil(listener, now, [&] { return listener.Games().size() == MaxLanGames; }));
    // Waiting and polling again checks that the extra games still cannot get in once the list is
    // full.
    std::this_thread::sleep_for(100ms);
    listener.Poll(now);
    EXPECT_EQ(listener.Games().size(), MaxLanGames);
    // The list ends at port MaxLanGames: the first games heard are kept and later ones are turned
    // away, not swapped in for older ones.
    EXPECT_EQ(listener.Games().back().Announced.Port, MaxLanGames);
}

}  // namespace
