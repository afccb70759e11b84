// The guest's half of the network match tests (tests/match/NetMatchTest.cpp),
// a program of its own so that its window and its link to the X server are
// its own: joins 127.0.0.1:PORT and plays the host's matches with scripted
// hands (D held, the left button held, the pointer right of the picture's
// centre; no window event is read, so nothing the X server does changes
// them), until the host leaves. Prints one line a match, "match: <how it
// ended>", and exits 0 when every match ended as the host's did and the host
// then left, 1 otherwise, 2 on a usage error. It ends itself after `seconds`.
// A third argument names another build for the guest's Hello (a guest the
// host must refuse).
// Usage: net_guest_half PORT [SECONDS [BUILD]]
#include "app/StartUp.h"
#include "match/MatchLoop.h"
#include "match/MatchRecorder.h"
#include "match/NetMatch.h"
#include "net/NetAddress.h"
#include "platform/InputState.h"
#include "platform/SharedObjects.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <variant>

namespace {

const char* Ending(GuestMatchEnd end)
{
    switch (end) {
    case GuestMatchEnd::Ended: return "ended";
    case GuestMatchEnd::HostLeft: return "host left";
    case GuestMatchEnd::WindowClosed: return "window closed";
    case GuestMatchEnd::Diverged: return "diverged";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::optional<std::uint16_t> port = ParseNetPort(argv[1], std::cerr);
    if (!port)
        return 2;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    OpenSharedObjects();
    StartUp();
    MatchTestSeams.PollEvent = [](sf::Event&) { return false; };
    GameInput->SetKey(sf::Keyboard::D, true);
    GameInput->SetMouseButton(sf::Mouse::Left, true);
    GameInput->SetMousePosition(700, 300);

    const std::string build = argc > 3 ? argv[3] : ThisBuild();
    NetGuest guest(NetEndpoint{"127.0.0.1", *port}, NetIdentity{BRIMOLUND_VERSION, build});
    bool allEnded = true;
    int matches = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const NetEvent& event : guest.Poll()) {
            if (event.Kind == NetEventKind::Left || event.Kind == NetEventKind::Refused) {
                std::printf("%s: %s\n", event.Kind == NetEventKind::Left ? "left" : "refused", event.Line.c_str());
                return allEnded && matches > 0 ? 0 : 1;
            }
            if (event.Kind == NetEventKind::Joined)
                std::printf("seat: %d\n", event.Seat);
            if (const NetStart* start = std::get_if<NetStart>(&event.Message)) {
                const GuestMatchResult result = RunGuestMatch(guest, *start);
                std::printf("match: %s %s\n", Ending(result.End), result.Line.c_str());
                std::fflush(stdout);
                allEnded = allEnded && result.End == GuestMatchEnd::Ended;
                ++matches;
                if (guest.State() == NetGuest::Stage::Closed)
                    return 1;  // the guest left the link (it differed)
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("no end within %g s\n", seconds);
    return 1;
}
