// A match played over the network on this machine: the host here (the real
// RunHostedMatch, its frames scripted), a guest in a program of its own
// (tests/tools/NetGuestHalf.cpp, its own window on the same display) joined
// over loopback. Both record the match; both recordings check the same, and
// the host's shows the guest's place played by a person who fired.
#include "MatchFixtures.h"
#include "app/ReplayCommands.h"
#include "world/MapRecipes.h"
#include "match/FrameClock.h"
#include "match/MatchLoop.h"
#include "match/Match.h"
#include "match/MatchRecorder.h"
#include "match/NetMatch.h"
#include "platform/GameRandom.h"
#include "net/NetLibrary.h"
#include "net/NetLink.h"
#include "platform/SharedObjects.h"
#include "replay/FrameCoding.h"
#include "replay/ReplayRecords.h"
#include "replay/ReplayReader.h"
#include "support/HandDelay.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The guest's program, started with its own state folder; its standard
// output goes to a file. Killed when the test ends early.
class GuestHalf {
public:
    GuestHalf(std::uint16_t port, const fs::path& state, const fs::path& output, const std::string& build = {},
              const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        Pid = ::fork();
        if (Pid == 0) {
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            ::setenv("ALSOFT_DRIVERS", "null", 1);
            if (!std::freopen(output.c_str(), "w", stdout))
                ::_exit(3);
            const std::string portText = std::to_string(port);
            if (build.empty())
                ::execl(BRIMOLUND_NET_GUEST_HALF, BRIMOLUND_NET_GUEST_HALF, portText.c_str(), "60", nullptr);
            else
                ::execl(BRIMOLUND_NET_GUEST_HALF, BRIMOLUND_NET_GUEST_HALF, portText.c_str(), "60", build.c_str(),
                        nullptr);
            ::_exit(4);
        }
    }
    ~GuestHalf()
    {
        if (Pid > 0 && !Done) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
    }
    GuestHalf(const GuestHalf&) = delete;
    GuestHalf& operator=(const GuestHalf&) = delete;

    void Kill()
    {
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
        Done = true;
    }

    // Its exit status once it has ended within `seconds`, else -1.
    int Wait(double seconds)
    {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(Pid, &status, WNOHANG) == Pid) {
                Done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t Pid = -1;
    bool Done = false;
};

fs::path OnlyRecording(const fs::path& state)
{
    std::vector<fs::path> found;
    const fs::path folder = state / "brimolund" / "replays";
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path());
    EXPECT_EQ(found.size(), 1u) << folder;
    return found.empty() ? fs::path() : found.front();
}

// --check-replay's output for the recording, its status checked.
std::string Checked(const fs::path& recording)
{
    std::ostringstream out;
    std::ostringstream report;
    EXPECT_EQ(CheckReplayFile(recording.string(), out, report), 0) << out.str() << report.str();
    return out.str();
}

// A host with one guest seated, in a folder of the test's own; plays
// matches on Canyon with scripted frames.
class HostWithGuest {
public:
    explicit HostWithGuest(const std::string& name, const std::string& guestBuild = {},
                           const std::vector<std::pair<std::string, std::string>>& guestEnvironment = {})
        : Dir(MakeTempDir(name)), HostState(Dir / "host"), GuestState(Dir / "guest")
    {
        Hosting.emplace(NetIdentity{BRIMOLUND_VERSION, ThisBuild()}, NetHostOptions{0, true}, HostSaid);
        Guest.emplace(Hosting->Port(), GuestState, Dir / "guest.out", guestBuild, guestEnvironment);
    }
    ~HostWithGuest()
    {
        MatchTestSeams = MatchSeams();
        FrameTimeSource = nullptr;
    }

    // `count` guests' Hellos answered and seated within 30 s.
    bool Joined(int count = 1)
    {
        int joined = 0;
        for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
            for (const NetEvent& event : Hosting->Poll())
                joined += event.Kind == NetEventKind::Joined;
            if (joined >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // `frames` frames of a sixtieth of a second on Canyon, the host's hands
    // idle; `each` is told every frame's number first.
    void Play(int frames, const std::function<void(int)>& each = nullptr)
    {
        OpenTestWindow();
        AllocateWorldGrids();
        ApplyRecipe(CanyonRecipe);
        GameInput->ReleaseAll();
        GameInput->SetMousePosition(400, 300);
        int played = 0;
        FrameTimeSource = [&played] { return played / 60.0; };
        MatchTestSeams.PollEvent = [](sf::Event&) { return false; };
        MatchTestSeams.HasFocus = [] { return true; };
        MatchTestSeams.AfterFrame = [&](const MatchFrameReport&) {
            if (each)
                each(played);
            return ++played < frames;
        };
        RunHostedMatch(*Hosting, CanyonRecipe.StartX, CanyonRecipe.StartZ, CanyonRecipe.Name);
        MatchTestSeams = MatchSeams();
        FrameTimeSource = nullptr;
    }

    // A match started by hand, on Canyon as it is, for a host that then
    // says what a test makes it say.
    void StartByHand()
    {
        OpenTestWindow();
        AllocateWorldGrids();
        ApplyRecipe(CanyonRecipe);
        Hosting->Broadcast(NetStart{"canyon", CanyonRecipe.StartX, CanyonRecipe.StartZ,
                                    EncodeStart(CaptureMatchStart()), GameRandom.State});
    }

    // Polls the host, doing `each` every time, until the guest's link ends
    // (for `why`, when given) or 30 s have passed; whether it ended.
    bool UntilTheGuestLeaves(const std::function<void()>& each = nullptr,
                             std::optional<NetLeaveReason> why = std::nullopt)
    {
        for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
            if (each)
                each();
            for (const NetEvent& event : Hosting->Poll())
                if (event.Kind == NetEventKind::Left && (!why || event.Why == *why))
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // What is still on its way goes out; then the host leaves, and the
    // guest's status and output.
    int Close(std::string& said)
    {
        for (const auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end;) {
            Hosting->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Hosting.reset();
        const int status = Guest->Wait(40.0);
        said = ReadBytes(Dir / "guest.out");
        return status;
    }

    fs::path Dir;
    fs::path HostState;
    fs::path GuestState;
    const ScopedEnv HostStateVariable{"XDG_STATE_HOME", HostState.c_str()};
    std::ostringstream HostSaid;  // the host's lines
    std::optional<NetHost> Hosting;
    std::optional<GuestHalf> Guest;
};

// Random datagrams of any size up to a UDP packet's, and ENet connection
// attempts that then send garbage, at 127.0.0.1:port for `seconds`.
void FloodPort(std::uint16_t port, double seconds)
{
    std::mt19937 random(7);
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::uint8_t> datagram(1400);
    const NetLibrary library;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    std::vector<ENetHost*> clients;
    for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
        for (int i = 0; i < 50; ++i) {
            const std::size_t size = 1 + random() % datagram.size();
            for (std::size_t b = 0; b < size; ++b)
                datagram[b] = static_cast<std::uint8_t>(random());
            ::sendto(socket, datagram.data(), size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        if (clients.size() < 40) {
            ENetHost* client = enet_host_create(nullptr, 1, NetChannels, 0, 0);
            if (client) {
                enet_host_connect(client, &address, NetChannels, 0);
                clients.push_back(client);
            }
        }
        for (ENetHost* client : clients) {
            ENetEvent event{};
            while (enet_host_service(client, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    const std::uint8_t junk[] = {0x7f, 1, 2, 3};
                    enet_peer_send(event.peer, 0, enet_packet_create(junk, sizeof junk, ENET_PACKET_FLAG_RELIABLE));
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(event.packet);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The frames' places played by people, in order, as the recording keeps them.
std::vector<std::uint8_t> HumansOf(const fs::path& recording)
{
    std::vector<std::uint8_t> humans;
    ReplayReader reader(recording.string());
    ReadThrough(reader, [&humans](const ReplayFrame& frame) { humans.push_back(frame.Humans); });
    EXPECT_EQ(reader.Outcome(), ReplayOutcome::Whole) << reader.Line();
    return humans;
}

}  // namespace

TEST(NetMatch, AHostAndAGuestPlayOneMatchAndBothRecordIt)
{
    HostWithGuest game("net-match");
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.Play(240);
    std::string said;
    EXPECT_EQ(game.Close(said), 0) << said;
    EXPECT_NE(said.find("seat: 1"), std::string::npos) << said;
    EXPECT_NE(said.find("match: ended"), std::string::npos) << said;

    const std::string hostCheck = Checked(OnlyRecording(game.HostState));
    const std::string guestCheck = Checked(OnlyRecording(game.GuestState));
    EXPECT_EQ(hostCheck.substr(0, hostCheck.find('\n')), "replay ok: 240 frames, closed") << hostCheck;
    // The guest's place, 1, was played by its hands: Player 2, firing.
    EXPECT_NE(hostCheck.find("\nPlayer 2: human, "), std::string::npos) << hostCheck;
    EXPECT_EQ(hostCheck.find("\nPlayer 2: human, 0 shots"), std::string::npos) << hostCheck;
    EXPECT_NE(hostCheck.find("\nBot2: bot, "), std::string::npos) << hostCheck;
    // Both saw the same match, to the last bullet.
    EXPECT_EQ(hostCheck, guestCheck);
}

// A guest killed mid-match: its place goes on as its bot from the frame the
// host finds it gone (5 s of silence), the match goes on to its end, and
// the host's recording keeps the change and checks.
TEST(NetMatch, AGuestKilledMidMatchIsPlayedOnByItsBot)
{
    HostWithGuest game("net-match-killed");
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.Play(600, [&game](int frame) {
        if (frame == 60)
            game.Guest->Kill();
    });
    const fs::path recording = OnlyRecording(game.HostState);
    const std::string check = Checked(recording);
    EXPECT_EQ(check.substr(0, check.find('\n')), "replay ok: 600 frames, closed") << check;
    // The place's line names the guest and its bot after it.
    const std::size_t line = check.find("\nPlayer 2: human until ");
    EXPECT_NE(line, std::string::npos) << check;
    EXPECT_NE(check.find(", then Bot1; ", line), std::string::npos) << check;
    const std::vector<std::uint8_t> humans = HumansOf(recording);
    ASSERT_EQ(humans.size(), 600u);
    EXPECT_EQ(humans.front(), 0x03);
    EXPECT_EQ(humans.back(), 0x01);
    const auto left = std::find(humans.begin(), humans.end(), 0x01) - humans.begin();
    EXPECT_GT(left, 60) << "the place went on by hand until the guest was found gone";
    EXPECT_TRUE(std::all_of(humans.begin() + left, humans.end(), [](std::uint8_t h) { return h == 0x01; }));
}

// A guest of another build is refused at once, and both sides say why.
TEST(NetMatch, AGuestOfAnotherBuildIsRefusedWithItsLine)
{
    HostWithGuest game("net-match-build", "g++ 0.0, another build");
    int status = -1;
    for (const auto end = Clock::now() + std::chrono::seconds(30); status < 0 && Clock::now() < end;) {
        for (const NetEvent& event : game.Hosting->Poll())
            EXPECT_NE(event.Kind, NetEventKind::Joined);
        status = game.Guest->Wait(0.01);
    }
    EXPECT_EQ(status, 1);
    const std::string said = ReadBytes(game.Dir / "guest.out");
    EXPECT_NE(said.find("refused: "), std::string::npos) << said;
    EXPECT_NE(said.find("another build"), std::string::npos) << said;
    EXPECT_NE(game.HostSaid.str().find("another build"), std::string::npos) << game.HostSaid.str();
}

// A host whose frames the guest cannot match (here a digest no match
// gives): the guest says so, leaves the match and the link, and the host is
// told why.
TEST(NetMatch, AGuestLeavesWhenAFrameDiffersFromTheHosts)
{
    HostWithGuest game("net-match-differs");
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.StartByHand();
    ReplayFrame frame;
    frame.FrameSeconds = 1.0f / 60.0f;
    frame.StateDigest = 12345;
    for (std::uint32_t number = 0; number < 5; ++number)
        game.Hosting->Broadcast(NetFrame{number, EncodeLoneFrame(frame)});
    EXPECT_TRUE(game.UntilTheGuestLeaves(nullptr, NetLeaveReason::Diverged)) << game.HostSaid.str();
    std::string said;
    EXPECT_EQ(game.Close(said), 1) << said;
    EXPECT_NE(said.find("match: diverged This game's match differs from the host's (frame 0)"), std::string::npos)
        << said;
}

// Three guests, each a program of its own, fill the bots' places: all four
// places are played by people, and all four record the same match. Each
// guest starts once the one before it is seated: SFML 2.5 waits, while it
// creates a window, until the window is seen at least in part, and a window
// created before another of the same size and place but mapped after it is
// never seen (windows stack in the order they are created), so two guests
// started at once on one display without a window manager could wait
// forever.
TEST(NetMatch, AHostWithThreeGuestsFillsEveryPlace)
{
    HostWithGuest game("net-match-three");
    const auto everyoneSaid = [&game] {
        return game.HostSaid.str() + ReadBytes(game.Dir / "guest.out") + ReadBytes(game.Dir / "guest2.out") +
               ReadBytes(game.Dir / "guest3.out");
    };
    ASSERT_TRUE(game.Joined()) << everyoneSaid();
    GuestHalf second(game.Hosting->Port(), game.Dir / "guest2", game.Dir / "guest2.out");
    ASSERT_TRUE(game.Joined()) << everyoneSaid();
    GuestHalf third(game.Hosting->Port(), game.Dir / "guest3", game.Dir / "guest3.out");
    ASSERT_TRUE(game.Joined()) << everyoneSaid();
    game.Play(180);
    std::string said;
    EXPECT_EQ(game.Close(said), 0) << said;
    EXPECT_EQ(second.Wait(20.0), 0) << ReadBytes(game.Dir / "guest2.out");
    EXPECT_EQ(third.Wait(20.0), 0) << ReadBytes(game.Dir / "guest3.out");
    const std::string check = Checked(OnlyRecording(game.HostState));
    for (const char* place : {"\nPlayer 2: human, ", "\nPlayer 3: human, ", "\nPlayer 4: human, "})
        EXPECT_NE(check.find(place), std::string::npos) << place << check;
    for (const fs::path& state : {game.GuestState, game.Dir / "guest2", game.Dir / "guest3"})
        EXPECT_EQ(Checked(OnlyRecording(state)), check) << state;
}

// While a match runs, another process throws random datagrams and ENet
// connection attempts at the host's port: the host keeps playing, its guest
// plays to the end, and the host keeps no more peers than it has room for.
TEST(NetMatch, HostilePacketsLeaveTheMatchPlaying)
{
    HostWithGuest game("net-match-hostile");
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    const std::uint16_t port = game.Hosting->Port();
    const pid_t flood = ::fork();
    if (flood == 0) {
        FloodPort(port, 8.0);
        ::_exit(0);
    }
    std::size_t mostPeers = 0;
    game.Play(360, [&](int) { mostPeers = std::max(mostPeers, game.Hosting->PeersInUse()); });
    ::kill(flood, SIGKILL);
    ::waitpid(flood, nullptr, 0);
    std::string said;
    EXPECT_EQ(game.Close(said), 0) << said;
    EXPECT_NE(said.find("match: ended"), std::string::npos) << said;
    EXPECT_LE(mostPeers, NetHostPeers);
    EXPECT_NE(game.HostSaid.str().find("it sent a packet of unknown kind 0x7f"), std::string::npos)
        << "the flood reached the host: " << game.HostSaid.str();
    const std::string check = Checked(OnlyRecording(game.HostState));
    EXPECT_NE(check.find("\nPlayer 2: human, "), std::string::npos) << check;
}

// The median from the guest's output line "<what>: median N ms, ...", or -1.
double MedianSaid(const std::string& said, const std::string& what)
{
    const std::size_t at = said.find(what + ": median ");
    if (at == std::string::npos)
        return -1.0;
    return std::atof(said.c_str() + at + what.size() + 9);
}

// A lone player's match on this display, W pressed and released every half
// second for `seconds`: the delay from each change to the frame that played
// it, measured as the guest measures its own (support/HandDelay.h).
HandDelay LonePlayersDelay(double seconds)
{
    OpenTestWindow();
    AllocateWorldGrids();
    ApplyRecipe(CanyonRecipe);
    GameInput->ReleaseAll();
    GameInput->SetMousePosition(400, 300);
    HandDelay delay;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    MatchTestSeams.PollEvent = [](sf::Event&) { return false; };
    MatchTestSeams.HasFocus = [] { return true; };
    MatchTestSeams.Played = [&delay](const Match& match) { delay.Frame(match, 0); };
    MatchTestSeams.AfterFrame = [end](const MatchFrameReport&) { return Clock::now() < end; };
    RunMatch(CanyonRecipe.StartX, CanyonRecipe.StartZ);
    MatchTestSeams = MatchSeams();
    GameInput->ReleaseAll();
    return delay;
}

// A tenth of a second each way, 5 % of the datagrams lost and the rest
// held up to 20 ms more or less (so that they overtake each other), through
// the guest's relay (tests/tools/NetGuestHalf.cpp): the guest's own hands
// show on its screen as soon as a lone player's do (within two frames of
// them, measured in this run); the match plays to its end on both sides
// alike, the guest's hands reaching the host.
TEST(NetMatch, AGuestsOwnHandsShowAtOnceThroughASlowLossyNetwork)
{
    const HandDelay lone = LonePlayersDelay(6.0);
    ASSERT_GE(lone.Measured().size(), 5u);
    HostWithGuest game("net-match-slow", {},
                       {{"BRIMOLUND_TEST_DELAY_MS", "100"},
                        {"BRIMOLUND_TEST_JITTER_MS", "20"},
                        {"BRIMOLUND_TEST_LOSS_PERCENT", "5"}});
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.Play(900);
    std::string said;
    EXPECT_EQ(game.Close(said), 0) << said;
    EXPECT_NE(said.find("match: ended"), std::string::npos) << said;
    const double guest = MedianSaid(said, "input delay");
    ASSERT_GE(guest, 0.0) << said;
    constexpr double TwoFramesMs = 2 * 1000.0 / 60.0;
    constexpr double MarginMs = 20.0;
    EXPECT_LE(guest, lone.Median() + TwoFramesMs + MarginMs)
        << "lone player: median " << lone.Median() << " ms; " << said;
    // Counted in frames, exactly as alone: every change in the very next
    // frame.
    EXPECT_EQ(lone.MostFrames(), 1);
    EXPECT_NE(said.find("changes), at most 1 frames"), std::string::npos) << said;
    const std::string hostCheck = Checked(OnlyRecording(game.HostState));
    EXPECT_EQ(hostCheck.substr(0, hostCheck.find('\n')), "replay ok: 900 frames, closed") << hostCheck;
    EXPECT_EQ(hostCheck.find("\nPlayer 2: human, 0 shots"), std::string::npos) << hostCheck;
    EXPECT_EQ(Checked(OnlyRecording(game.GuestState)), hostCheck);
}

// A real hosted match whose guest is made to differ (bot 3 a thousandth of
// a block aside): the host's digests tell the guest, which says so and
// leaves, and the host is told why.
TEST(NetMatch, AGuestWhoseMatchDiffersFromARealHostsSaysSo)
{
    HostWithGuest game("net-match-made-to-differ", {}, {{"BRIMOLUND_TEST_DIFFER", "1"}});
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.Play(240);
    std::string said;
    EXPECT_EQ(game.Close(said), 1) << said;
    EXPECT_NE(said.find("match: diverged This game's match differs from the host's (frame "), std::string::npos)
        << said;
    EXPECT_NE(game.HostSaid.str().find("its match differed from this one"), std::string::npos) << game.HostSaid.str();
}

// A guest that leaves while the host still has frames it played with the
// guest's hands guessed (a tenth of a second each way): its place goes on
// as its bot from one frame on, every machine's recording checks, and the
// host's and the guest's agree up to where the guest left.
TEST(NetMatch, AGuestLeavingWhileFramesAreUncertainLeavesOneMatch)
{
    HostWithGuest game("net-match-leaves", {},
                       {{"BRIMOLUND_TEST_DELAY_MS", "100"}, {"BRIMOLUND_TEST_LEAVE_AFTER", "150"}});
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.Play(480);
    std::string said;
    EXPECT_EQ(game.Close(said), 0) << said;
    EXPECT_NE(said.find("match: window closed"), std::string::npos) << said;
    const fs::path recording = OnlyRecording(game.HostState);
    const std::string check = Checked(recording);
    EXPECT_EQ(check.substr(0, check.find('\n')), "replay ok: 480 frames, closed") << check;
    const std::vector<std::uint8_t> humans = HumansOf(recording);
    ASSERT_EQ(humans.size(), 480u);
    EXPECT_EQ(humans.front(), 0x03);
    const auto left = std::find(humans.begin(), humans.end(), 0x01) - humans.begin();
    EXPECT_GT(left, 100);
    EXPECT_LT(left, 400) << "the Bye came a tenth of a second after the guest left";
    EXPECT_TRUE(std::all_of(humans.begin() + left, humans.end(), [](std::uint8_t h) { return h == 0x01; }));
    // The guest's recording ends where it left, and checks.
    const std::string guestCheck = Checked(OnlyRecording(game.GuestState));
    EXPECT_EQ(guestCheck.rfind("replay ok: ", 0), 0u) << guestCheck;
}

// A guest whose machine could not keep up: the host's clock, as its Peers
// tell it, is a minute ahead of every frame the guest has. The guest says it
// fell behind and leaves.
TEST(NetMatch, AGuestFarBehindTheHostLeavesSayingSo)
{
    HostWithGuest game("net-match-behind");
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.StartByHand();
    NetPeers far;
    far.Clock = 60000000;
    EXPECT_TRUE(game.UntilTheGuestLeaves([&] { game.Hosting->Send(1, far); })) << game.HostSaid.str();
    std::string said;
    EXPECT_EQ(game.Close(said), 1) << said;
    EXPECT_NE(said.find("match: behind This game fell too far behind the host's: it left."), std::string::npos)
        << said;
}

// A host that stops answering mid-match (its machine frozen for seven
// seconds): the guest plays every frame it had, then says on its screen
// that the host stopped answering, not that it left.
TEST(NetMatch, AGuestSaysWhenTheHostStopsAnswering)
{
    HostWithGuest game("net-match-host-silent");
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.Play(240, [](int frame) {
        if (frame == 120)
            std::this_thread::sleep_for(std::chrono::seconds(7));
    });
    std::string said;
    game.Close(said);
    EXPECT_NE(said.find("match: host left The host stopped answering: the link was lost."), std::string::npos)
        << said;
}

// A guest whose set-up takes seven seconds without a word on its link (a
// slow machine under load), longer than the host waits for a silent guest:
// the host keeps it through its set-up, and it plays the match.
TEST(NetMatch, AGuestSlowToSetUpKeepsItsPlace)
{
    HostWithGuest game("net-match-slow-set-up", {}, {{"BRIMOLUND_TEST_SETUP_SECONDS", "7"}});
    ASSERT_TRUE(game.Joined()) << ReadBytes(game.Dir / "guest.out");
    game.Play(600);
    std::string said;
    EXPECT_EQ(game.Close(said), 0) << said;
    EXPECT_NE(said.find("match: ended"), std::string::npos) << said;
    const std::string check = Checked(OnlyRecording(game.HostState));
    EXPECT_NE(check.find("\nPlayer 2: human, "), std::string::npos) << check;
}
