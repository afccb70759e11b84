// The network screens with real links on 127.0.0.1 (ports the system picks,
// announcements to 127.0.0.1 only): hosting and its map selection, a
// guest's waiting screen, the join screen. A screen's own loop is driven
// from FramePresented, the one hook its passes call; the hook also polls
// the other side, and closes the window when the test has seen what it
// waits for or its time is up, which ends the screen.
#include "FrontendTestSupport.h"

#include "combat/Bullet.h"
#include "frontend/HostedGame.h"
#include "frontend/JoinScreen.h"
#include "frontend/MapSelect.h"
#include "frontend/ScreenText.h"
#include "frontend/WaitingScreen.h"
#include "match/MatchLoop.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace {

const sf::Color PictureColour(30, 160, 60);

using Clock = std::chrono::steady_clock;

// A discovery port no one listens on now: the system picks one for a
// listener that closes at once.
std::uint16_t FreeDiscoveryPort()
{
    std::ostringstream quiet;
    const LanListener probe({0, true}, quiet);
    return probe.Port();
}

NetPlayOptions LoopbackOptions()
{
    NetPlayOptions options;
    options.Host.LoopbackOnly = true;
    options.Host.TimeoutMs = 3000;
    options.Guest.TimeoutMs = 3000;
    options.Lan = {FreeDiscoveryPort(), true};
    return options;
}

NetEndpoint LocalHost(std::uint16_t port) { return {"127.0.0.1", port}; }

// Polls until `done` or `seconds` pass.
bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done, double seconds = 10.0)
{
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000.0));
    while (Clock::now() < end) {
        poll();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A guest of the test's own beside the screen under test.
struct TestGuest {
    TestGuest(std::uint16_t port, const NetPlayOptions& options)
        : Guest(std::make_unique<NetGuest>(LocalHost(port), options.Identity, options.Guest, Report))
    {
    }
    void Poll()
    {
        if (Guest)
            for (NetEvent& event : Guest->Poll())
                Events.push_back(std::move(event));
    }
    bool Joined() const { return Guest && Guest->State() == NetGuest::Stage::Joined; }
    std::ostringstream Report;
    std::unique_ptr<NetGuest> Guest;
    std::vector<NetEvent> Events;
};

// Drives a screen's loop from its presented frames: `step` runs after each
// (its pass number from 0) and returns true once the test has what it waits
// for; then, or after `seconds`, the window is closed and the screen ends.
class PassHook {
public:
    PassHook(std::function<bool(int)> step, double seconds = 20.0)
        : Step(std::move(step)), End(Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000.0)))
    {
        FramePresented = [this] {
            if (Done || !MainWindowOpen())
                return;
            if (Step(Passes++)) {
                Done = true;
                MainWindow->close();
            } else if (Clock::now() > End) {
                TimedOut = true;
                MainWindow->close();
            }
        };
    }
    ~PassHook() { FramePresented = nullptr; }
    PassHook(const PassHook&) = delete;
    PassHook& operator=(const PassHook&) = delete;

    bool Done = false;
    bool TimedOut = false;
    int Passes = 0;

private:
    std::function<bool(int)> Step;
    Clock::time_point End;
};

void HoldLeftAt(int x, int y, bool held)
{
    SetCursorPosition(x, y);
    GameInput->SetMouseButton(sf::Mouse::Left, held);
}

// Light lettering in a band of the window.
bool LetteringIn(const sf::Image& picture, int x, int y, int width, int height)
{
    return LitBox(picture, sf::IntRect(x, y, width, height)).width > 10.0f;
}

class NetScreensTest : public FrontendTest {
protected:
    void TearDown() override
    {
        FrontendTest::TearDown();
        MatchTestSeams = MatchSeams();
        OpenTestWindow();  // a test closes it to end a screen
    }
};

}  // namespace

TEST(HostedGame, SeatsGuestsAndSaysWhoIsThere)
{
    const NetPlayOptions options = LoopbackOptions();
    HostedGame game(0, options);
    ASSERT_TRUE(game.Listening()) << game.Failure();
    EXPECT_TRUE(game.Announcing());
    EXPECT_EQ(game.Failure(), "");
    const std::string hosting = "You host this game on port " + std::to_string(game.Port()) + ".";
    EXPECT_EQ(game.SeatLines(), (std::vector<std::string>{hosting, "Waiting for players: Player 2, Player 3, Player 4"}));

    std::ostringstream quiet;
    LanListener listener({options.Lan.DiscoveryPort, true}, quiet);
    auto guest = std::make_unique<TestGuest>(game.Port(), options);
    ASSERT_TRUE(PollUntil(
        [&] {
            game.Wait(false);
            guest->Poll();
            listener.Poll();
        },
        [&] { return guest->Joined() && game.SeatLines().size() == 3; }))
        << guest->Report.str();
    EXPECT_EQ(game.SeatLines(), (std::vector<std::string>{hosting, "Player 2 joined", "Waiting for players: Player 3, Player 4"}));
    EXPECT_EQ(game.Notice().rfind("Player 2 (127.0.0.1:", 0), 0u) << game.Notice();
    EXPECT_NE(game.Notice().find(") joined."), std::string::npos) << game.Notice();
    // Announced while it waits, with its free places.
    ASSERT_TRUE(PollUntil([&] { game.Wait(false); listener.Poll(); },
                          [&] { return !listener.Games().empty() && listener.Games().back().Announced.FreeSeats == 2; }, 5.0));
    EXPECT_EQ(listener.Games().back().Announced.Port, game.Port());

    guest.reset();  // the guest leaves (its Bye)
    ASSERT_TRUE(PollUntil([&] { game.Wait(false); }, [&] { return game.SeatLines().size() == 2; }));
    EXPECT_EQ(game.SeatLines().back(), "Waiting for players: Player 2, Player 3, Player 4");
    EXPECT_NE(game.Notice().find(") left."), std::string::npos) << game.Notice();
    // A click takes the line away; the list stays.
    game.Wait(false);
    game.Wait(true);
    EXPECT_EQ(game.Notice(), "");
}

TEST(HostedGame, APortTakenIsSaidAndNothingIsHosted)
{
    const NetPlayOptions options = LoopbackOptions();
    HostedGame first(0, options);
    ASSERT_TRUE(first.Listening());
    const std::uint16_t port = first.Port();
    const std::string line =
        "Cannot host on port " + std::to_string(port) + ": the port is taken or may not be opened.";
    HostedGame second(port, options);
    EXPECT_FALSE(second.Listening());
    EXPECT_FALSE(second.Announcing()) << "nothing to announce";
    EXPECT_EQ(second.Failure(), line);
    // The host path returns with that line before it shows anything.
    EXPECT_EQ(RunHosting(port, options), line);
}

TEST_F(NetScreensTest, HostPanelListsTheGuestsClearOfTheButtons)
{
    const auto dir = MakeTempDir("hostpanel");
    WritePicture(dir / "images" / "menuback2.png", PictureColour, 800, 600);
    ScopedDataDirectory inDir(dir);
    const NetPlayOptions options = LoopbackOptions();
    HostedGame game(0, options);
    TestGuest guest(game.Port(), options);
    ASSERT_TRUE(PollUntil([&] { game.Wait(false); guest.Poll(); }, [&] { return game.SeatLines().size() == 3; }));

    MapSelectScreen screen;
    SetMouse(20, 20, false);
    screen.Draw();
    DrawHostPanel(game);
    const sf::Image picture = ReadWindow();
    if (const char* file = std::getenv("BRIMOLUND_SCREENSHOT"))
        picture.saveToFile(file);
    // Three lines on the panel (the port, who joined, who is awaited), then
    // the latest line on its own panel below.
    const int spacing = static_cast<int>(LineSpacing(ScreenLineSize));
    const int top = static_cast<int>(HostPanelY + PanelPadding);
    for (int line = 0; line < 3; ++line)
        EXPECT_TRUE(LetteringIn(picture, static_cast<int>(HostPanelX), top + line * spacing, 500, spacing)) << "line " << line;
    EXPECT_TRUE(LetteringIn(picture, static_cast<int>(HostPanelX), top + 3 * spacing + 12, 500, spacing)) << "the latest line";
    EXPECT_FALSE(LetteringIn(picture, 0, 545, 800, 8)) << "nothing reaches down to \"Back\"";
    EXPECT_LT(picture.getPixel(HostPanelX + 2, HostPanelY + 2).g, PictureColour.g / 2) << "the panel darkens the picture";
    // The panels are drawn over the buttons: a button's corners show it.
    for (const MenuButton* button : {&screen.Back, &screen.Canyon, &screen.Ice, &screen.Island}) {
        const unsigned x = static_cast<unsigned>(button->X);
        const unsigned y = static_cast<unsigned>(button->Y);
        for (const auto& [dx, dy] : {std::pair(2u, 2u), std::pair(296u, 2u), std::pair(2u, 44u), std::pair(296u, 44u)})
            EXPECT_TRUE(Near(picture.getPixel(x + dx, y + dy), IdleColour))
                << button->Caption.getString().toAnsiString() << " at (" << x + dx << ", " << y + dy << ")";
    }
}

// The press that led to the host's map selection (over "Island" here) starts
// nothing, however long it is held, while the screen seats a guest that
// joins meanwhile (its passes poll the host, drawn or not) and announces
// the game.
TEST_F(NetScreensTest, HostedMapSelectionAnswersGuestsAndIgnoresTheHeldPress)
{
    AllocateWorldGrids();
    const NetPlayOptions options = LoopbackOptions();
    HostedGame game(0, options);
    std::ostringstream quiet;
    LanListener listener({options.Lan.DiscoveryPort, true}, quiet);
    TestGuest guest(game.Port(), options);
    bool matchStarted = false;
    MatchTestSeams.AfterSetUp = [&matchStarted](MatchCombatants&) { matchStarted = true; };
    MatchTestSeams.AfterFrame = [](const MatchFrameReport&) { return false; };
    HoldLeftAt(400, 320, true);
    PassHook hook([&](int) {
        guest.Poll();
        listener.Poll();
        return guest.Joined() && !listener.Games().empty();
    });
    RunMapSelect(game);
    EXPECT_TRUE(hook.Done) << "the guest joined: " << guest.Joined() << "; the game heard: " << !listener.Games().empty();
    EXPECT_FALSE(matchStarted) << "the held press started a match";
    EXPECT_EQ(game.Host().Seats().Lobby().Taken, 0x01);
}

// Released and pressed again over a map, the host's selection plays it (with
// no guest seated, a match as any other) and shows the selection again,
// still hosting. A press still held when the match ends (a shot at its last
// moment) starts no other match for everyone until it is released.
TEST_F(NetScreensTest, HostedMapSelectionPlaysAMapOnAFreshPressOnly)
{
    AllocateWorldGrids();
    const NetPlayOptions options = LoopbackOptions();
    HostedGame game(0, options);
    int matches = 0;
    MatchTestSeams.AfterSetUp = [&matches](MatchCombatants&) { ++matches; };
    MatchTestSeams.AfterFrame = [](const MatchFrameReport&) { return false; };  // one frame
    HoldLeftAt(400, 120, true);  // over "Canyon", held from before
    int firstMatchAt = -1;
    int matchesWhileHeld = -1;
    PassHook hook([&](int pass) {
        if (pass == 2)
            HoldLeftAt(400, 120, false);
        if (pass == 4)
            HoldLeftAt(400, 120, true);
        if (matches == 1 && firstMatchAt < 0)
            firstMatchAt = pass;
        if (firstMatchAt >= 0 && pass == firstMatchAt + 6) {
            matchesWhileHeld = matches;
            HoldLeftAt(400, 120, false);
        }
        if (firstMatchAt >= 0 && pass == firstMatchAt + 8)
            HoldLeftAt(400, 120, true);
        return matches == 2;
    });
    RunMapSelect(game);
    GameInput->SetMouseButton(sf::Mouse::Left, false);
    ClearBullets();
    EXPECT_TRUE(hook.Done);
    EXPECT_EQ(firstMatchAt, 5) << "the first match: in the pass after the fresh press";
    EXPECT_EQ(matchesWhileHeld, 1) << "a press held over from the match started another";
    EXPECT_EQ(matches, 2);
    EXPECT_TRUE(game.Listening()) << "still hosting after the match";
}

TEST_F(NetScreensTest, WaitingScreenListsWhoIsThereAndBack)
{
    const auto dir = MakeTempDir("waiting");
    WritePicture(dir / "images" / "menuback3.png", PictureColour, 800, 600);
    ScopedDataDirectory inDir(dir);
    WaitingScreen screen("127.0.0.1:30610");
    GuestWaiting state;
    SetMouse(20, 20, false);
    screen.Draw(state);
    const sf::Image joining = ReadWindow();
    EXPECT_TRUE(LetteringIn(joining, 10, 10, 700, 40)) << "Joining 127.0.0.1:30610...";
    const int spacing = static_cast<int>(LineSpacing(ScreenLineSize + 6));
    EXPECT_FALSE(LetteringIn(joining, 20, static_cast<int>(WaitingListY), 700, spacing - 4)) << "no places before the Welcome";

    state.Take({NetEventKind::Joined, 2, {}, NetLeaveReason::Left, {}});
    state.Take({NetEventKind::Message, 0, NetLobby{0x07, false}, NetLeaveReason::Left, {}});
    screen.Draw(state);
    const sf::Image joined = ReadWindow();
    if (const char* file = std::getenv("BRIMOLUND_SCREENSHOT"))
        joined.saveToFile(file);
    // Four places, a line each, then what it waits for.
    for (int line = 0; line < 4; ++line)
        EXPECT_TRUE(LetteringIn(joined, 20, static_cast<int>(WaitingListY) + line * spacing, 400, spacing)) << "place " << line;
    EXPECT_TRUE(Near(joined.getPixel(4, 595), IdleColour)) << "\"Back\"";
    EXPECT_FALSE(LetteringIn(joined, 0, 530, 800, 20)) << "nothing reaches down to \"Back\"";
    SetMouse(150, 570, true);
    screen.Draw(state);
    EXPECT_TRUE(screen.Back.Pressed);
}

// A guest joins, its screen waits; the host closes the game: the screen ends
// with the host's line, and the guest's link is over.
TEST_F(NetScreensTest, JoiningWaitsUntilTheHostLeavesAndSaysSo)
{
    const NetPlayOptions options = LoopbackOptions();
    auto game = std::make_unique<HostedGame>(0, options);
    const std::uint16_t port = game->Port();
    SetMouse(20, 20, false);
    PassHook hook([&](int) {
        if (!game)
            return false;
        game->Wait(false);
        if (game->Host().Seats().Lobby().Taken == 0x01)
            game.reset();  // the host closes the game: a Bye to its guest
        return false;      // the screen ends by itself
    });
    const std::string line = RunJoining(LocalHost(port), options);
    EXPECT_FALSE(hook.TimedOut);
    EXPECT_EQ(game, nullptr) << "the guest never took its seat";
    EXPECT_EQ(line, "The host at 127.0.0.1:" + std::to_string(port) + " closed the game.");
    EXPECT_TRUE(MainWindowOpen());
}

// "Back" leaves the game (the host sees the seat freed), but not while the
// press that led to the screen is still held.
TEST_F(NetScreensTest, WaitingScreenBackLeavesTheGame)
{
    const NetPlayOptions options = LoopbackOptions();
    HostedGame game(0, options);
    bool seated = false;
    HoldLeftAt(150, 575, true);  // over "Back", held from before
    PassHook hook([&](int) {
        game.Wait(false);
        if (game.Host().Seats().Lobby().Taken == 0x01 && !seated) {
            seated = true;
            HoldLeftAt(150, 575, false);
        } else if (seated) {
            HoldLeftAt(150, 575, true);
        }
        return false;
    });
    const std::string line = RunJoining(LocalHost(game.Port()), options);
    GameInput->SetMouseButton(sf::Mouse::Left, false);
    EXPECT_FALSE(hook.TimedOut);
    EXPECT_TRUE(seated) << "\"Back\" acted on the press held from before";
    EXPECT_EQ(line, "");
    ASSERT_TRUE(PollUntil([&] { game.Wait(false); }, [&] { return game.Host().Seats().Lobby().Taken == 0; }))
        << "the host still seats the guest";
}

// A refused guest is told why at once, in the host's words.
TEST_F(NetScreensTest, JoiningARefusingHostSaysWhy)
{
    NetPlayOptions options = LoopbackOptions();
    HostedGame game(0, options);
    std::vector<std::unique_ptr<TestGuest>> others;
    PassHook hook([&](int) {
        game.Wait(false);
        for (auto& other : others)
            other->Poll();
        return false;
    });
    SetMouse(20, 20, false);

    NetPlayOptions otherBuild = options;
    otherBuild.Identity.Build = "a test build of another kind";
    const std::string port = std::to_string(game.Port());
    EXPECT_EQ(RunJoining(LocalHost(game.Port()), otherBuild),
              "Refused by the host at 127.0.0.1:" + port + ": it runs another build (" + options.Identity.Build +
                  "; this game: a test build of another kind).");

    for (int seat = 0; seat < NetMaxGuests; ++seat)
        others.push_back(std::make_unique<TestGuest>(game.Port(), options));
    ASSERT_TRUE(PollUntil([&] { game.Wait(false); for (auto& other : others) other->Poll(); },
                          [&] { return game.Host().Seats().FreeSeats() == 0; }));
    EXPECT_EQ(RunJoining(LocalHost(game.Port()), options),
              "Refused by the host at 127.0.0.1:" + port + ": the game is full.");
    EXPECT_EQ(RunJoining(LocalHost(1), options), "No game answered at 127.0.0.1:1.");
    EXPECT_FALSE(hook.TimedOut);
}

TEST_F(NetScreensTest, JoinScreenShowsAJoinOnlyForGamesThatCanBeJoined)
{
    const auto dir = MakeTempDir("joinscreen");
    WritePicture(dir / "images" / "menuback3.png", PictureColour, 800, 600);
    ScopedDataDirectory inDir(dir);
    JoinScreen screen;
    JoinScreenView view;
    view.Games = {DescribeLanGame({"10.0.0.2", {NetProtocolVersion, 30610, 2, "0.1.0"}, {}}, "0.1.0"),
                  DescribeLanGame({"10.0.0.3", {NetProtocolVersion, 30610, 2, "9.9.9"}, {}}, "0.1.0"),
                  DescribeLanGame({"10.0.0.4", {NetProtocolVersion, 30610, 0, "0.1.0"}, {}}, "0.1.0")};
    view.Typed = std::string(200, 'w');  // wider than the field: its end is shown
    view.Notice = "No game answered at 10.0.0.9:30610.";
    SetMouse(20, 20, false);
    screen.Draw(view);
    const sf::Image picture = ReadWindow();
    if (const char* file = std::getenv("BRIMOLUND_SCREENSHOT"))
        picture.saveToFile(file);
    const auto buttonAt = [&picture](float x, float y) {
        return Near(picture.getPixel(static_cast<unsigned>(x) + 2, static_cast<unsigned>(y) + 44), IdleColour);
    };
    EXPECT_TRUE(buttonAt(GameRowButtonX, GameRowTop)) << "a game that can be joined";
    EXPECT_FALSE(buttonAt(GameRowButtonX, GameRowTop + GameRowStep)) << "another version";
    EXPECT_FALSE(buttonAt(GameRowButtonX, GameRowTop + 2 * GameRowStep)) << "a full game";
    EXPECT_TRUE(buttonAt(GameRowButtonX, FieldY)) << "the field's \"Join\"";
    EXPECT_TRUE(buttonAt(0.0f, 553.0f)) << "\"Back\"";
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(LetteringIn(picture, static_cast<int>(FieldX), static_cast<int>(GameRowTop + GameRowStep * row), 400, 24))
            << "row " << row;
    const sf::FloatRect typed = LitBox(picture, sf::IntRect(FieldX, FieldY, FieldWidth + 20, FieldHeight));
    EXPECT_GT(typed.width, FieldWidth / 2);
    EXPECT_LE(typed.left + typed.width, FieldX + FieldWidth) << "the typed text stays in its field";
    EXPECT_TRUE(LetteringIn(picture, static_cast<int>(FieldX), static_cast<int>(JoinScreenNoticeY), 700, 30)) << "the notice";
    EXPECT_FALSE(LetteringIn(picture, 0, 540, 800, 12)) << "nothing reaches down to \"Back\"";

    // Only the drawn buttons press.
    SetMouse(650, static_cast<int>(GameRowTop + GameRowStep) + 20, true);
    screen.Draw(view);
    EXPECT_FALSE(screen.JoinGame[1].Pressed);
    SetMouse(650, static_cast<int>(GameRowTop) + 20, true);
    screen.Draw(view);
    EXPECT_TRUE(screen.JoinGame[0].Pressed);
    EXPECT_FALSE(screen.JoinTyped.Pressed || screen.Back.Pressed);
}

TEST(VisibleAddress, ShowsAllThatFitsElseItsEnd)
{
    LoadTestFont();
    EXPECT_EQ(VisibleAddress("127.0.0.1:30610", FieldTextSize, 400.0f), "127.0.0.1:30610");
    const std::string longName = std::string(100, 'a') + ".example.lan:4000";
    const std::string shown = VisibleAddress(longName, FieldTextSize, 400.0f);
    EXPECT_EQ(shown.rfind("...", 0), 0u);
    EXPECT_EQ(longName.substr(longName.size() - (shown.size() - 3)), shown.substr(3)) << "the end of it";
    EXPECT_LE(sf::Text(shown, GameFont, FieldTextSize).getLocalBounds().width, 400.0f);
}

// The join screen hears a game hosted on this machine and lists it; a
// press on its row's "Join" joins it (the host seats the guest).
TEST_F(NetScreensTest, JoinScreenFindsAHostedGameAndJoinsIt)
{
    const NetPlayOptions options = LoopbackOptions();
    HostedGame game(0, options);
    const int rowX = static_cast<int>(GameRowButtonX) + 150;
    const int rowY = static_cast<int>(GameRowTop) + 20;
    HoldLeftAt(20, 20, false);
    int heardAt = -1;
    PassHook hook([&](int pass) {
        game.Wait(false);  // the host announces and answers
        // A few passes to hear the game, then a press on the first row.
        if (pass == 6) {
            heardAt = pass;
            HoldLeftAt(rowX, rowY, true);
        }
        return game.Host().Seats().Lobby().Taken == 0x01;
    });
    RunJoinScreen(options);
    GameInput->SetMouseButton(sf::Mouse::Left, false);
    EXPECT_EQ(heardAt, 6);
    EXPECT_TRUE(hook.Done) << "the host seated no guest from the join screen";
}

TEST(WrapText, WrapsByWordsWithinTheWidthAndCutsWhatIsTooLong)
{
    LoadTestFont();
    const auto width = [](const std::string& line) {
        return sf::Text(line, GameFont, ScreenLineSize).getLocalBounds().width;
    };
    EXPECT_TRUE(WrapText("", ScreenLineSize, 300.0f, 3).empty());
    EXPECT_EQ(WrapText("  short  ", ScreenLineSize, 300.0f, 3), std::vector<std::string>{"short"});

    const std::string sentence = "The host at 127.0.0.1:30610 stopped answering (silent for 5 s), and the game went on";
    const std::vector<std::string> lines = WrapText(sentence, ScreenLineSize, 300.0f, 0);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(width(line), 300.0f) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, sentence) << "every word, in order, broken only between words";

    // A word wider than the width alone is cut where it must be.
    const std::string word(200, 'w');
    const std::vector<std::string> cut = WrapText(word, ScreenLineSize, 300.0f, 0);
    ASSERT_GE(cut.size(), 2u);
    std::string whole;
    for (const std::string& line : cut) {
        EXPECT_LE(width(line), 300.0f);
        whole += line;
    }
    EXPECT_EQ(whole, word);

    // At most so many lines, the last one saying there was more.
    const std::vector<std::string> two = WrapText(sentence + " " + word, ScreenLineSize, 300.0f, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], lines[0]);
    EXPECT_EQ(two[1].substr(two[1].size() - 3), "...");
    EXPECT_LE(width(two[1]), 300.0f);
}
