// Figures of network play on loopback, without a display: the bytes of each
// message, the traffic between a host and its guests at 60 frames a second
// (a Frame to each guest and an Input back every frame), and the memory ENet
// holds for them. A plain program that prints; run it from a release build:
//   build/bench/bench_net [frame body bytes, default 32]
#include "net/NetGuest.h"
#include "net/NetHost.h"
#include "net/NetLibrary.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Paces the measured loop: frame n ends no earlier than (n + 1) / 60 s after the start, so five
// seconds make 300 frames.
constexpr double FramesPerSecond = 60.0;
constexpr double Seconds = 5.0;
// Added once per datagram to ENet's own byte counts, so the printed rates are what the wire
// carries.
constexpr double UdpIpBytes = 28.0;  // the IPv4 and UDP headers of a datagram

// Builds one typical message of each kind and prints its encoded size from WriteNetMessage beside
// the bound MaxNetMessageBytes gives that kind; bodyBytes sizes only the Frame's body.
void PrintSizes(std::size_t bodyBytes)
{
    NetInput input;
    // Times here follow the same scale as Play's frame * 16667: 83333 is five frames of a sixtieth
    // of a second.
    input.Through = 83333;
    input.Moments = {NetMoment{66666, {ReplayKeyW, ReplayButtonLeft, 400, 300}, 0, false},
                     NetMoment{83333, {ReplayKeyW, ReplayButtonLeft, 410, 302}, 0, false}};
    NetPeers peers;
    peers.Clock = 83333;
    peers.Received = 66666;
    peers.Moments = {NetPlaceMoment{0, NetMoment{50000, {ReplayKeyA, 0, 120, 80}, 0, false}},
                     NetPlaceMoment{2, NetMoment{66666, {ReplayKeyD, ReplayButtonLeft, 500, 250}, 0, false}}};
    // The Start carries a 45,000-byte all-zero state, the size the printed note below names.
    const std::vector<NetMessage> typical = {
        NetHello{NetProtocolVersion, "0.1.0", "gcc 12.2.0, optimised"},
        NetWelcome{1, "gcc 12.2.0, optimised"},
        NetRefused{NetRefusal::AnotherBuild, NetProtocolVersion, "0.1.0", "gcc 12.2.0, optimised"},
        NetLobby{1, false},
        NetStart{"canyon", 50.0f, 50.0f, std::vector<std::uint8_t>(45000), UnseededRandomState()},
        NetFrame{1234, std::vector<std::uint8_t>(bodyBytes)},
        input,
        NetEnd{0, 1},
        NetBye{NetByeReason::Closed},
        peers,
    };
    std::printf("%-8s %10s %10s\n", "message", "typical", "largest");
    for (const NetMessage& message : typical)
        std::printf("%-8s %10zu %10zu\n", NetKindName(KindOf(message)), WriteNetMessage(message).size(),
                    MaxNetMessageBytes(KindOf(message)));
    std::printf("(typical: a 45,000-byte start state (Canyon's), a %zu-byte frame body, two moments in an Input "
                "and a Peers)\n\n",
                bodyBytes);
}

// One poll of the host, then of each guest in order; it never sleeps, so every caller sets its own
// pace.
void Pump(NetHost& host, std::vector<std::unique_ptr<NetGuest>>& guests)
{
    host.Poll();
    for (auto& guest : guests)
        guest->Poll();
}

void Play(int guestCount, std::size_t bodyBytes)
{
    // Collects the host's and guests' log lines so they stay out of the printed figures.
    std::ostringstream quiet;
    // Baseline of ENet's memory, subtracted from both reported memory figures.
    const std::size_t before = NetLibraryBytes();
    NetHostOptions options;
    // Port 0 lets the system choose; host.Port() then tells the guests where to connect.
    options.Port = 0;
    options.LoopbackOnly = true;
    NetHost host({"bench", "bench"}, options, quiet);
    const std::size_t hostAlone = NetLibraryBytes() - before;
    std::vector<std::unique_ptr<NetGuest>> guests;
    for (int i = 0; i < guestCount; ++i)
        guests.push_back(std::make_unique<NetGuest>(NetEndpoint{"127.0.0.1", host.Port()}, NetIdentity{"bench", "bench"},
                                                    NetGuestOptions{}, quiet));
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    // Waits until guestCount seats are taken, or at most five seconds; after the deadline the
    // measurement goes on with whoever joined.
    while (host.Seats().FreeSeats() > NetMaxGuests - guestCount && Clock::now() < deadline) {
        Pump(host, guests);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.Broadcast(NetStart{"canyon", 50.0f, 50.0f, std::vector<std::uint8_t>(45000), UnseededRandomState()});
    // About 300 ms of pumping lets the large Start reach every guest before traffic is counted.
    for (int i = 0; i < 30; ++i) {
        Pump(host, guests);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Snapshot and peak reset come after the Start, so neither the start state nor joining counts
    // in the figures.
    const NetTraffic hostStart = host.Traffic();
    ResetNetPeakBytes();
    const int frames = static_cast<int>(Seconds * FramesPerSecond);
    const Clock::time_point start = Clock::now();
    NetInput input;
    for (int frame = 0; frame < frames; ++frame) {
        // Each frame the host broadcasts one Frame and every guest sends one Input, then a single
        // Pump moves them both ways.
        host.Broadcast(NetFrame{static_cast<std::uint32_t>(frame), std::vector<std::uint8_t>(bodyBytes, 0x21)});
        for (auto& guest : guests) {
            input.Through = static_cast<std::uint64_t>(frame) * 16667;
            guest->Send(input);
        }
        Pump(host, guests);
        // Sleeping to an absolute time keeps oversleeps from adding up; a late frame does not
        // sleep, and the printed rate then falls below 60.
        std::this_thread::sleep_until(start + std::chrono::duration<double>((frame + 1) / FramesPerSecond));
    }
    // Rates use the measured time, not the planned five seconds.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const NetTraffic hostEnd = host.Traffic();
    // For example, 300 datagrams add 8,400 bytes to the counted bytes.
    const double sent = static_cast<double>(hostEnd.SentBytes - hostStart.SentBytes) +
        UdpIpBytes * static_cast<double>(hostEnd.SentDatagrams - hostStart.SentDatagrams);
    const double received = static_cast<double>(hostEnd.ReceivedBytes - hostStart.ReceivedBytes) +
        UdpIpBytes * static_cast<double>(hostEnd.ReceivedDatagrams - hostStart.ReceivedDatagrams);
    std::printf("%d guest%s, %.0f frames a second for %.1f s:\n", guestCount, guestCount == 1 ? "" : "s",
                frames / seconds, seconds);
    // The host's totals divided by guestCount give the average per guest.
    std::printf("  host to each guest  %7.0f bytes a second (%.1f datagrams a second)\n", sent / seconds / guestCount,
                static_cast<double>(hostEnd.SentDatagrams - hostStart.SentDatagrams) / seconds / guestCount);
    std::printf("  each guest to host  %7.0f bytes a second (%.1f datagrams a second)\n",
                received / seconds / guestCount,
                static_cast<double>(hostEnd.ReceivedDatagrams - hostStart.ReceivedDatagrams) / seconds / guestCount);
    std::printf("  ENet's memory: the host alone %zu bytes; host and guests at most %zu bytes while playing\n\n",
                hostAlone, NetPeakBytes() - before);
}

}  // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument converts to 0, which the range check rejects.
    const std::size_t body = argc > 1 ? static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10)) : 32;
    if (body < 1 || body > MaxNetFrameBody) {
        std::fprintf(stderr, "usage: bench_net [frame body bytes, 1..16384]\n");
        return 2;
    }
    std::printf("Bytes on the wire are ENet's datagrams plus 28 bytes of UDP and IPv4 headers each,\n"
                "acknowledgements and pings included.\n\n");
    PrintSizes(body);
    // Each run builds its own host, so the one-guest and three-guest figures are independent.
    Play(1, body);
    Play(3, body);
    return 0;
}
