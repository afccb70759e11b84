// The guest's half of the network match tests (tests/match/NetMatchTest.cpp)
// and measurements (bench/net/NetPlayBench.cpp), a program of its own so
// that its window and its link to the X server are its own: joins
// 127.0.0.1:PORT and plays the host's matches with scripted hands (D held,
// the left button held, the pointer right of the picture's centre, W pressed
// and released every half second; no window event is read, so nothing the X
// server does changes them), until the host leaves. Prints one line a match,
// "match: <how it ended>", the delay from a change of its hands to the first
// frame drawn that played it ("input delay: ..."), the delay from a change
// of the host's hands (A held for a second every two, see NetPlayBench) to
// the first frame drawn here that played it ("host's input delay: ..."),
// the rollbacks, and what its socket carried; exits 0 when every match
// ended as the host's did and the host then left, 1 otherwise, 2 on a usage
// error. It ends itself after `seconds`.
//
// BRIMOLUND_TEST_DELAY_MS, BRIMOLUND_TEST_JITTER_MS and
// BRIMOLUND_TEST_LOSS_PERCENT put a relay of its own between it and the
// host, which holds every datagram that long each way, give or take the
// jitter (so that datagrams overtake each other), and drops that share of
// them: a slow and lossy network on a machine whose kernel has no netem.
//
// For tests of what goes wrong: BRIMOLUND_TEST_DIFFER moves bot 3 a
// thousandth of a block once its match is set up (a match that differs from
// the host's); BRIMOLUND_TEST_SETUP_SECONDS holds each set-up that long
// without answering the link (a slow machine); BRIMOLUND_TEST_LEAVE_AFTER
// closes the window after that many frames of a match.
//
// A third argument names another build for the guest's Hello (a guest the
// host must refuse).
// Usage: net_guest_half PORT [SECONDS [BUILD]]
#include "app/StartUp.h"
#include "match/Match.h"
#include "match/MatchLoop.h"
#include "match/MatchRecorder.h"
#include "match/NetMatch.h"
#include "net/NetAddress.h"
#include "platform/InputState.h"
#include "platform/SharedObjects.h"
#include "support/HandDelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <random>
#include <thread>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* Ending(GuestMatchEnd end)
{
    switch (end) {
    case GuestMatchEnd::Ended: return "ended";
    case GuestMatchEnd::HostLeft: return "host left";
    case GuestMatchEnd::WindowClosed: return "window closed";
    case GuestMatchEnd::Diverged: return "diverged";
    case GuestMatchEnd::Behind: return "behind";
    }
    return "?";
}

// A datagram relay on loopback between the guest and the host's port, in a
// thread of its own: each datagram is held `delay`, give or take up to
// `jitter` (a later one may go first), and one in `100 / loss` is dropped,
// both ways.
class SlowRelay {
public:
    SlowRelay(std::uint16_t hostPort, std::chrono::milliseconds delay, std::chrono::milliseconds jitter,
              double lossPercent)
        : Delay(delay), Jitter(jitter), Loss(lossPercent / 100.0)
    {
        Host = Loopback(hostPort);
        Guestward = Bound();
        Hostward = Bound();
        Worker = std::thread([this] { Run(); });
    }
    ~SlowRelay()
    {
        Stop = true;
        Worker.join();
        ::close(Guestward);
        ::close(Hostward);
    }
    SlowRelay(const SlowRelay&) = delete;
    SlowRelay& operator=(const SlowRelay&) = delete;

    // The port the guest joins instead of the host's.
    std::uint16_t Port() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(Guestward, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

private:
    struct Held {
        Clock::time_point Due;
        bool ToHost = false;
        std::vector<std::uint8_t> Bytes;
    };

    static sockaddr_in Loopback(std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    static int Bound()
    {
        const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in address = Loopback(0);
        ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        return socket;
    }

    void Take(int socket, bool toHost)
    {
        std::vector<std::uint8_t> bytes(65536);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(socket, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0)
            return;
        if (toHost) {
            Guest = from;
            KnowGuest = true;
        }
        bytes.resize(static_cast<std::size_t>(got));
        if (std::uniform_real_distribution<double>(0.0, 1.0)(Random) < Loss)
            return;
        const auto jitter = std::chrono::microseconds(static_cast<long>(
            std::uniform_real_distribution<double>(-1.0, 1.0)(Random) * 1000.0 * static_cast<double>(Jitter.count())));
        const Held held{Clock::now() + Delay + jitter, toHost, std::move(bytes)};
        Queue.insert(std::upper_bound(Queue.begin(), Queue.end(), held,
                                      [](const Held& a, const Held& b) { return a.Due < b.Due; }),
                     held);
    }

    void Run()
    {
        while (!Stop) {
            pollfd sockets[2] = {{Guestward, POLLIN, 0}, {Hostward, POLLIN, 0}};
            ::poll(sockets, 2, 1);
            if (sockets[0].revents & POLLIN)
                Take(Guestward, true);
            if (sockets[1].revents & POLLIN)
                Take(Hostward, false);
            // Datagrams go out each at its time.
            while (!Queue.empty() && Queue.front().Due <= Clock::now()) {
                const Held& held = Queue.front();
                if (held.ToHost)
                    ::sendto(Hostward, held.Bytes.data(), held.Bytes.size(), 0,
                             reinterpret_cast<const sockaddr*>(&Host), sizeof Host);
                else if (KnowGuest)
                    ::sendto(Guestward, held.Bytes.data(), held.Bytes.size(), 0,
                             reinterpret_cast<const sockaddr*>(&Guest), sizeof Guest);
                Queue.pop_front();
            }
        }
    }

    std::chrono::milliseconds Delay;
    std::chrono::milliseconds Jitter;
    double Loss = 0.0;
    sockaddr_in Host{};
    sockaddr_in Guest{};
    bool KnowGuest = false;
    int Guestward = -1;
    int Hostward = -1;
    std::deque<Held> Queue;
    std::mt19937 Random{11};
    std::atomic<bool> Stop{false};
    std::thread Worker;
};

// The host's A, held for a second every two seconds of its clock (the
// host's script, NetPlayBench): the delay from each change on the host's
// clock until a frame drawn here played it. The two clocks are one machine's.
class HostDelay {
public:
    explicit HostDelay(const char* startedAt) : Epoch(startedAt ? std::atoll(startedAt) : 0) {}

    void Frame(const Match& match)
    {
        if (Epoch == 0)
            return;
        const bool held = match.Combatants.Inputs[0].IsKeyDown(sf::Keyboard::A);
        if (held == Shown)
            return;
        Shown = held;
        // The change this frame shows happened at the last whole second of
        // the host's script before now.
        const long long now = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch()).count();
        const long long since = (now - Epoch) % 1000000;
        if (now > Epoch && since < 900000)
            Delays.push_back(static_cast<double>(since) / 1000.0);
    }

    void Say() const
    {
        if (Delays.empty()) {
            std::printf("host's input delay: none measured\n");
            return;
        }
        std::vector<double> sorted = Delays;
        std::sort(sorted.begin(), sorted.end());
        std::printf("host's input delay: median %.0f ms, 90th percentile %.0f ms, most %.0f ms (%zu changes)\n",
                    sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], sorted.back(), sorted.size());
    }

private:
    long long Epoch = 0;
    bool Shown = false;
    std::vector<double> Delays;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // every line kept, even if the test kills it
    const std::optional<std::uint16_t> port = ParseNetPort(argv[1], std::cerr);
    if (!port)
        return 2;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    OpenSharedObjects();
    StartUp();
    MatchTestSeams.PollEvent = [](sf::Event&) { return false; };
    GameInput->SetKey(sf::Keyboard::D, true);
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMousePosition(700, 300);

    std::optional<SlowRelay> relay;
    const char* delay = std::getenv("BRIMOLUND_TEST_DELAY_MS");
    const char* loss = std::getenv("BRIMOLUND_TEST_LOSS_PERCENT");
    const char* jitter = std::getenv("BRIMOLUND_TEST_JITTER_MS");
    if (delay || loss || jitter)
        relay.emplace(*port, std::chrono::milliseconds(delay ? std::atoi(delay) : 0),
                      std::chrono::milliseconds(jitter ? std::atoi(jitter) : 0), loss ? std::atof(loss) : 0.0);
    const std::uint16_t joinPort = relay ? relay->Port() : *port;

    const std::string build = argc > 3 ? argv[3] : ThisBuild();
    NetGuest guest(NetEndpoint{"127.0.0.1", joinPort}, NetIdentity{BRIMOLUND_VERSION, build});
    HandDelay inputDelay;
    HostDelay hostDelay(std::getenv("BRIMOLUND_TEST_HOST_SCRIPT_EPOCH"));
    int seat = 1;
    const char* leaveAfter = std::getenv("BRIMOLUND_TEST_LEAVE_AFTER");
    int frames = 0;
    MatchTestSeams.Played = [&inputDelay, &hostDelay, &seat, &frames, leaveAfter](const Match& match) {
        inputDelay.Frame(match, seat);
        hostDelay.Frame(match);
        if (leaveAfter && ++frames == std::atoi(leaveAfter))
            MainWindow->close();
    };
    const bool differ = std::getenv("BRIMOLUND_TEST_DIFFER") != nullptr;
    const char* setUpSeconds = std::getenv("BRIMOLUND_TEST_SETUP_SECONDS");
    MatchTestSeams.AfterSetUp = [differ, setUpSeconds](MatchCombatants& combatants) {
        if (differ)
            combatants.Bot3.PosX += 0.001f;
        if (setUpSeconds)
            std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(setUpSeconds)));
    };
    const auto traffic = [&guest] {
        const NetTraffic t = guest.Traffic();
        std::printf("traffic: sent %llu bytes in %llu datagrams, received %llu bytes in %llu datagrams\n",
                    static_cast<unsigned long long>(t.SentBytes), static_cast<unsigned long long>(t.SentDatagrams),
                    static_cast<unsigned long long>(t.ReceivedBytes),
                    static_cast<unsigned long long>(t.ReceivedDatagrams));
    };
    bool allEnded = true;
    int matches = 0;
    while (Clock::now() < deadline) {
        for (const NetEvent& event : guest.Poll()) {
            if (event.Kind == NetEventKind::Left || event.Kind == NetEventKind::Refused) {
                std::printf("%s: %s\n", event.Kind == NetEventKind::Left ? "left" : "refused", event.Line.c_str());
                return allEnded && matches > 0 ? 0 : 1;
            }
            if (event.Kind == NetEventKind::Joined) {
                seat = event.Seat;
                std::printf("seat: %d\n", event.Seat);
            }
            if (const NetStart* start = std::get_if<NetStart>(&event.Message)) {
                frames = 0;
                const GuestMatchResult result = RunGuestMatch(guest, *start);
                std::printf("match: %s %s\n", Ending(result.End), result.Line.c_str());
                inputDelay.Say("input delay");
                hostDelay.Say();
                std::printf("rollbacks: %llu, frames run again %llu, frames drawn %llu, certain %llu\n",
                            static_cast<unsigned long long>(LastNetMatchFigures.Rollbacks),
                            static_cast<unsigned long long>(LastNetMatchFigures.FramesRerun),
                            static_cast<unsigned long long>(LastNetMatchFigures.Frames),
                            static_cast<unsigned long long>(LastNetMatchFigures.Certain));
                traffic();
                std::fflush(stdout);
                allEnded = allEnded && result.End == GuestMatchEnd::Ended;
                ++matches;
                if (result.End == GuestMatchEnd::WindowClosed) {
                    // Leaves, as the game does; the relay gets a moment to
                    // carry the Bye before the program ends.
                    guest.Send(NetBye{NetByeReason::Left});
                    if (relay)
                        std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    return leaveAfter ? 0 : 1;
                }
                if (guest.State() == NetGuest::Stage::Closed)
                    return 1;  // the guest left the link (it differed, or fell behind)
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("no end within %g s\n", seconds);
    return 1;
}
