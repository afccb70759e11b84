// A flood at the host's port: connection attempts by the dozen, newcomers
// that send junk of every size or nothing at all, random datagrams. The
// flood runs in a child process, so that what ENet holds in this one is the
// host's (and its one guest's): it stays bounded, the host keeps no more
// peers than one address may have, and its guest gets every frame.
#include "NetLoopback.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FloodClients = 48;
constexpr double FloodSeconds = 2.0;
constexpr int FloodInputs = 1000;

// What a flooding client does once connected: 0 nothing at all; 1 junk of
// every size, a megabyte in fragments first, then empty to larger than a
// guest may send; 2 a Hello of this build
// and a burst of Inputs, far more than a frame takes.
void Misbehave(ENetPeer* peer, std::size_t how, std::mt19937& random)
{
    if (how == 1) {
        std::vector<std::uint8_t> junk(1u << 20);
        for (const std::size_t size : {junk.size(), std::size_t{0}, std::size_t{1}, std::size_t{1024}, std::size_t{2000}}) {
            for (std::uint8_t& byte : junk)
                byte = static_cast<std::uint8_t>(random());
            SendNetPacket(peer, static_cast<std::uint8_t>(size % 2), {junk.begin(), junk.begin() + static_cast<long>(size)});
        }
    } else if (how == 2) {
        SendNetPacket(peer, NetStreamChannel, WriteNetMessage(NetHello{NetProtocolVersion, "0.1.0", "test build"}));
        const std::vector<std::uint8_t> input = WriteNetMessage(NetInput{});
        for (int i = 0; i < FloodInputs; ++i)
            SendNetPacket(peer, NetInputChannel, input);
    }
}

// The child's part: runs for `seconds`, then ends the process.
[[noreturn]] void Flood(std::uint16_t port, double seconds)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    {
        NetLibrary library;
        std::mt19937 random(25);
        ENetAddress host = {};
        host.host = ENET_HOST_TO_NET_32(0x7f000001);
        host.port = port;
        std::vector<EnetHostPtr> clients(FloodClients);
        const ENetSocket datagrams = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        std::vector<std::uint8_t> junk(2048);
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (int round = 0; Clock::now() < end; ++round) {
            for (std::size_t i = 0; i < clients.size(); ++i) {
                // Every client connects anew every few rounds: attempts
                // without end.
                if (!clients[i] || (round + static_cast<int>(i)) % 40 == 0) {
                    clients[i].reset(enet_host_create(nullptr, 1, NetChannels, 0, 0));
                    if (clients[i])
                        enet_host_connect(clients[i].get(), &host, NetChannels, 0);
                }
                ENetEvent event = {};
                while (clients[i] && enet_host_service(clients[i].get(), &event, 0) > 0) {
                    if (event.type == ENET_EVENT_TYPE_RECEIVE)
                        enet_packet_destroy(event.packet);
                    if (event.type == ENET_EVENT_TYPE_CONNECT)
                        Misbehave(event.peer, i % 3, random);
                }
            }
            for (int i = 0; i < 20 && datagrams != ENET_SOCKET_NULL; ++i) {
                for (std::uint8_t& byte : junk)
                    byte = static_cast<std::uint8_t>(random());
                ENetBuffer buffer = {junk.data(), 1 + random() % 1500};
                enet_socket_send(datagrams, &host, &buffer, 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    _exit(0);
}

TEST_F(NetLoopback, AFloodLeavesTheHostBoundedAndServing)
{
    NetHost& host = StartHost(HostOptions(1000));
    GuestSide& guest = JoinGuest();
    host.Broadcast(NetStart{"canyon", 50.0f, 50.0f, std::vector<std::uint8_t>(45000, 7), {}});
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(guest.Events, NetStartKind).empty(); }));
    PumpFor(0.2);  // the start state's acknowledgements come in, its packet goes
    const std::size_t before = NetLibraryBytes();
    ResetNetPeakBytes();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
        Flood(host.Port(), FloodSeconds);

    std::uint32_t frames = 0;
    std::size_t mostPeers = 0;
    std::size_t inputs = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(FloodSeconds + 1.0);
    while (Clock::now() < end) {
        // A frame as the game's: one Poll, then the rest of 16 ms.
        host.Broadcast(NetFrame{frames++, std::vector<std::uint8_t>(14, 1)});
        PumpUntil([] { return true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        mostPeers = std::max(mostPeers, host.PeersInUse());
        // The flood's Inputs are counted, not kept.
        inputs += MessagesOf(HostEvents, NetInputKind).size();
        std::erase_if(HostEvents, [](const NetEvent& event) { return event.Kind == NetEventKind::Message; });
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::size_t grown = NetPeakBytes() - before;
    ASSERT_TRUE(PumpUntil([&] { return MessagesOf(guest.Events, NetFrameKind).size() == frames; }));
    EXPECT_TRUE(EventsOf(guest.Events, NetEventKind::Left).empty()) << guest.Report.str();
    EXPECT_TRUE(EventsOf(HostEvents, NetEventKind::Left, 1).empty());
    EXPECT_GE(inputs, static_cast<std::size_t>(FloodInputs)) << "the flood's guests were heard";
    // Every attempt came from 127.0.0.1, so four peers at most, the guest's
    // among them.
    EXPECT_LE(mostPeers, NetPeersPerAddress);
    EXPECT_GE(mostPeers, 2u) << "the flood reached the host";
    // What ENet holds for the newcomers: their packets of at most 1 KiB,
    // ENet's bookkeeping of about 200 bytes for each (a burst of 1000 Inputs
    // from each of two seated ones: 0.4 MB), never a whole packet larger than
    // a guest may send (a megabyte from the junk).
    EXPECT_LT(grown, 1u << 20) << "ENet held " << grown << " bytes more during the flood";

    // The silent newcomers are dropped for want of a Hello, and the host
    // takes a new guest.
    ASSERT_TRUE(PumpUntil([&] { return host.PeersInUse() == 1; }, 5.0)) << host.PeersInUse();
    EXPECT_EQ(host.Seats().FreeSeats(), 2);
    EXPECT_EQ(JoinGuest().Guest->Seat(), 2);
}

}  // namespace
