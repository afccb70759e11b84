// The logic of the network screens without a window or a link: the typed
// address, the notices and the gate on held presses, the words the screens
// list, the report lines they read, and a guest's waiting state fed with
// hand-made events.
#include "frontend/AddressField.h"
#include "frontend/ClickGate.h"
#include "frontend/GuestWaiting.h"
#include "frontend/JoinScreen.h"
#include "frontend/NetLobbyText.h"
#include "frontend/ReportTee.h"
#include "frontend/ScreenNotice.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Types each character of `keys` (a char each; '\b' Backspace, '\r' Enter)
// and returns the field's text, and whether Enter submitted it.
std::pair<std::string, bool> Typed(const std::u32string& keys)
{
    // A new field for each call, so no text carries over between cases.
    AddressField field;
    bool submitted = false;
    for (const char32_t key : keys)
        submitted = field.Type(static_cast<std::uint32_t>(key)) == FieldChange::Submitted || submitted;
    return {field.Text(), submitted};
}

// Wraps a message as an event from the host's seat; the leave reason and the last field are only
// defaults, since a Message event reads neither here.
NetEvent Message(const NetMessage& message) { return {NetEventKind::Message, NetHostSeat, message, NetLeaveReason::Left, {}}; }

}  // namespace

TEST(AddressField, TakesTheCharactersOfAnAddressOnly)
{
    struct Case {
        std::u32string Keys;
        std::string Text;
        bool Submitted;
    };
    // For example "\b\bab\b\b\bc": two Backspaces on an empty field, "ab" typed, three Backspaces
    // emptying it with one to spare, then "c", leaving "c".
    const Case cases[] = {
        {U"127.0.0.1:30610", "127.0.0.1:30610", false},
        {U"Game-Host.lan", "Game-Host.lan", false},
        {U"host\r", "host", true},
        {U"host\n", "host", true},
        {U"hosx\bt", "host", false},
        {U"\b\bab\b\b\bc", "c", false},  // Backspace on an empty field does nothing
        {U"a b/c_d@e", "abcde", false},   // a blank, '/', '_' and '@' are no part of an address
        {U"[::1]", "::1", false},         // brackets are not typed; the parser refuses what is left
        {U"h\u00e9t\u4e2d\U0001F600", "ht", false},  // letters of other scripts, an emoji
        {U"a\tb\x1b" U"c\x7f", "abc", false},         // Tab, Escape's character, Delete
        {U"\r", "", true},
    };
    for (const Case& c : cases) {
        const auto [text, submitted] = Typed(c.Keys);
        // The expected text is streamed so a failure names its case.
        EXPECT_EQ(text, c.Text) << c.Text;
        EXPECT_EQ(submitted, c.Submitted) << c.Text;
    }
}

TEST(AddressField, StopsAtTheLongestAddressAndBackspaceStillWorks)
{
    AddressField field;
    // Twenty more characters than fit; the field keeps only MaxAddressLength of them.
    for (std::size_t i = 0; i < MaxAddressLength + 20; ++i)
        field.Type('a');
    EXPECT_EQ(field.Text().size(), MaxAddressLength);
    // A full field reports a typed character as no change, while Backspace still edits and frees
    // one place for the next 'b'.
    EXPECT_EQ(field.Type('b'), FieldChange::None);
    EXPECT_EQ(field.Type(8), FieldChange::Edited);
    EXPECT_EQ(field.Type('b'), FieldChange::Edited);
    EXPECT_EQ(field.Text().back(), 'b');
    EXPECT_EQ(field.Text().size(), MaxAddressLength);
    // The longest name the resolver takes with a port fits whole.
    const std::string longest = std::string(253, 'h') + ":65535";
    AddressField full;
    for (const char c : longest)
        full.Type(static_cast<unsigned char>(c));
    EXPECT_EQ(full.Text(), longest);
    std::ostringstream said;
    // The parser writes its reason to `said`, shown only if it refuses.
    EXPECT_TRUE(ParseNetEndpoint(full.Text(), NetDefaultPort, said)) << said.str();
}

TEST(JoinScreenEvents, TypedCharactersAndFAreTheFieldsEscapeIsNot)
{
    AddressField field;
    bool submitted = false;
    // Value-initialised, so no field of the union holds garbage before it is set.
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = sf::Keyboard::F;
    EXPECT_TRUE(TakeJoinScreenEvent(event, field, submitted)) << "F is a letter here, not full screen";
    event.key.code = sf::Keyboard::Escape;
    EXPECT_FALSE(TakeJoinScreenEvent(event, field, submitted)) << "Escape quits, as everywhere";
    event.type = sf::Event::TextEntered;
    for (const char c : std::string("f1.x"))
        EXPECT_TRUE(TakeJoinScreenEvent((event.text.unicode = static_cast<sf::Uint32>(c), event), field, submitted));
    EXPECT_EQ(field.Text(), "f1.x");
    EXPECT_FALSE(submitted);
    // 13 is the carriage return, taken as Enter as in the field's own cases.
    event.text.unicode = 13;
    EXPECT_TRUE(TakeJoinScreenEvent(event, field, submitted));
    EXPECT_TRUE(submitted);
    event.type = sf::Event::Closed;
    // A window close is left to the caller, as Escape is.
    EXPECT_FALSE(TakeJoinScreenEvent(event, field, submitted));
}

TEST(ScreenNotice, StaysItsTimeOrUntilAClickBegunAfterIt)
{
    // The notice reads the time through this lambda, so moving `now` moves its clock.
    double now = 100.0;
    ScreenNotice notice([&now] { return now; });
    EXPECT_FALSE(notice.Visible());
    notice.Show("The host has left the game.");
    EXPECT_TRUE(notice.Visible());
    // A button held from the screen that ended is no click, however long.
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_FALSE(notice.Update(true));
    EXPECT_FALSE(notice.Update(false));
    // 0.1 s before the notice's time runs out it is still shown, and a release alone does not
    // dismiss it.
    now += ScreenNotice::NoticeSeconds - 0.1;
    EXPECT_FALSE(notice.Update(false));
    // The release just seen makes this press a new click, which dismisses the notice and reports
    // true.
    EXPECT_TRUE(notice.Update(true)) << "a click begun after it";
    EXPECT_FALSE(notice.Visible());
    EXPECT_EQ(notice.Line(), "");

    notice.Show("Refused.");
    now += ScreenNotice::NoticeSeconds;
    // Once its time is up the next update ends it; the update after that finds no notice and
    // returns false.
    EXPECT_TRUE(notice.Update(true)) << "its time is up";
    EXPECT_FALSE(notice.Update(false));

    notice.Show("");
    EXPECT_FALSE(notice.Visible()) << "an empty line shows nothing";
}

TEST(ClickGate, APressHeldFromBeforeActsOnNothingUntilReleased)
{
    // A new gate starts shut: it opens only after it has seen the button up.
    ClickGate gate;
    EXPECT_FALSE(gate.Update(true)) << "held from the screen before";
    EXPECT_FALSE(gate.Update(true));
    EXPECT_TRUE(gate.Update(false));
    EXPECT_TRUE(gate.Update(true)) << "a press begun here";
    // Shut closes the gate again, so a press must once more be released before it counts.
    gate.Shut();  // a screen this one waited for returned
    EXPECT_FALSE(gate.Update(true));
    EXPECT_TRUE(gate.Update(false));
}

TEST(NetLobbyText, PlacesAsTheMatchNamesThem)
{
    // Seat 0 is plain "Player"; seat n is "Player n+1".
    EXPECT_EQ(PlaceName(0), "Player");
    EXPECT_EQ(PlaceName(1), "Player 2");
    EXPECT_EQ(PlaceName(3), "Player 4");

    struct Case {
        std::uint8_t Taken;
        int Mine;
        std::vector<std::string> Guest;
        std::vector<std::string> Host;
    };
    // Taken is a bit mask over the guest seats: bit 0 is Player 2, bit 1 Player 3, bit 2 Player 4,
    // so 0x05 has Players 2 and 4 and leaves Player 3 waiting; Mine is the viewer's seat, 1 being
    // Player 2.
    const Case cases[] = {
        {0x00, 1, {"Player (the host)", "Player 2 (you)"},
         {"Waiting for players: Player 2, Player 3, Player 4"}},  // the Lobby naming us is still to come
        {0x01, 1, {"Player (the host)", "Player 2 (you)"}, {"Player 2 joined", "Waiting for players: Player 3, Player 4"}},
        {0x05, 3, {"Player (the host)", "Player 2", "Player 4 (you)"},
         {"Player 2 joined", "Player 4 joined", "Waiting for players: Player 3"}},  // Player 3 left
        {0x07, 2, {"Player (the host)", "Player 2", "Player 3 (you)", "Player 4"},
         {"Player 2 joined", "Player 3 joined", "Player 4 joined"}},
        {0x06, 0, {"Player (the host)", "Player 3", "Player 4"}, {"Player 3 joined", "Player 4 joined", "Waiting for players: Player 2"}},
    };
    for (const Case& c : cases) {
        // The second field false means no match is running, as in the GuestWaiting cases below.
        const NetLobby lobby{c.Taken, false};
        EXPECT_EQ(GuestLobbyLines(lobby, c.Mine), c.Guest) << int(c.Taken);
        EXPECT_EQ(HostSeatLines(lobby), c.Host) << int(c.Taken);
    }
}

TEST(NetLobbyText, GamesHeardAreListedAsTheyCanBeJoined)
{
    struct Case {
        LanAnnouncement Announced;
        std::string Detail;
        bool Joinable;
    };
    // Each announcement holds the protocol, the port, the free places and the version; in these
    // cases a game is joinable only with the same protocol and version and at least one free
    // place, and one free place is said in the singular.
    const Case cases[] = {
        {{NetProtocolVersion, 30610, 3, "0.1.0"}, "3 places free, version 0.1.0", true},
        {{NetProtocolVersion, 40000, 1, "0.1.0"}, "1 place free, version 0.1.0", true},
        {{NetProtocolVersion, 30610, 0, "0.1.0"}, "full, version 0.1.0", false},
        {{NetProtocolVersion, 30610, 2, "0.2.0"}, "another version: 0.2.0", false},
        {{NetProtocolVersion, 30610, 2, ""}, "another version: unnamed", false},
        {{NetProtocolVersion + 1, 30610, 2, "0.1.0"}, "another version: protocol " + std::to_string(NetProtocolVersion + 1), false},
    };
    for (const Case& c : cases) {
        const LanGame game{"192.168.1.20", c.Announced, {}};
        // "0.1.0" is the version the listing compares each game with.
        const LanGameRow row = DescribeLanGame(game, "0.1.0");
        EXPECT_EQ(row.Detail, c.Detail);
        EXPECT_EQ(row.Joinable, c.Joinable) << c.Detail;
        // The row's address joins the sender's IP with the announced port, not a fixed one.
        EXPECT_EQ(row.Address, "192.168.1.20:" + std::to_string(c.Announced.Port));
        EXPECT_EQ(row.Endpoint, (NetEndpoint{"192.168.1.20", c.Announced.Port}));
    }
}

TEST(NetLobbyText, ReportLinesAsAScreenSaysThem)
{
    // In each case the "brimolund: " prefix and a trailing newline go, the first letter becomes a
    // capital and a full stop is added; a line already ending in one is kept, and the prefix alone
    // gives an empty line.
    const std::pair<std::string, std::string> cases[] = {
        {"brimolund: the host at 127.0.0.1:30610 closed the game", "The host at 127.0.0.1:30610 closed the game."},
        {"brimolund: cannot host on port 30610: the port is taken or may not be opened\n",
         "Cannot host on port 30610: the port is taken or may not be opened."},
        {"The host has left the game.", "The host has left the game."},
        {"brimolund: timed out (silent for 5 s)", "Timed out (silent for 5 s)."},
        {"", ""},
        {"brimolund: ", ""},
    };
    for (const auto& [report, screen] : cases)
        EXPECT_EQ(ScreenLine(report), screen) << report;
}

TEST(ReportTee, PassesEveryLineOnAndKeepsTheNewest)
{
    std::ostringstream through;
    // Everything written to the tee also goes on to `through`.
    ReportTee tee(through);
    tee << "brimolund: one" << std::endl;
    tee << "brimolund: two\nbrimolund: thr";
    // "brimolund: thr" has no newline yet, so the newest complete line is still "two".
    EXPECT_EQ(tee.LastLine(), "brimolund: two");
    tee << "ee" << std::endl;
    EXPECT_EQ(through.str(), "brimolund: one\nbrimolund: two\nbrimolund: three\n");
    EXPECT_EQ(tee.TakeLines(), (std::deque<std::string>{"brimolund: one", "brimolund: two", "brimolund: three"}));
    // TakeLines empties the kept lines, while LastLine still gives the newest.
    EXPECT_TRUE(tee.TakeLines().empty());
    EXPECT_EQ(tee.LastLine(), "brimolund: three");
    // Bounded: the newest lines only, each cut at its bound; the stream
    // gets all of it.
    for (int i = 0; i < 100; ++i)
        tee << std::string(5000, 'x') << i << '\n';
    const std::deque<std::string> kept = tee.TakeLines();
    ASSERT_EQ(kept.size(), ReportTee::KeptLines);
    EXPECT_EQ(kept.back().size(), ReportTee::MaxKeptLine);
    EXPECT_GT(through.str().size(), 100u * 5000u);
}

TEST(GuestWaiting, FollowsTheLinkFromJoiningToAMatchAndAfter)
{
    // A new guest has no seat yet, so it lists no places.
    GuestWaiting state;
    EXPECT_FALSE(state.Joined());
    EXPECT_TRUE(state.PlaceLines().empty());
    EXPECT_EQ(state.StatusLine(), "Waiting for the host to answer...");

    // Joined at seat 2 makes this guest Player 3.
    EXPECT_EQ(state.Take({NetEventKind::Joined, 2, {}, NetLeaveReason::Left, {}}).Do, GuestWaiting::Next::Wait);
    EXPECT_EQ(state.PlaceLines(), (std::vector<std::string>{"Player (the host)", "Player 3 (you)"}));
    // 0x03 sets bits 0 and 1: Players 2 and 3 are taken.
    state.Take(Message(NetLobby{0x03, true}));  // joined during a match
    EXPECT_EQ(state.PlaceLines(), (std::vector<std::string>{"Player (the host)", "Player 2", "Player 3 (you)"}));
    EXPECT_EQ(state.StatusLine(), "A match is on: you play from the next one.");
    state.Take(Message(NetLobby{0x02, false}));  // Player 2 left; the match is over
    EXPECT_EQ(state.PlaceLines(), (std::vector<std::string>{"Player (the host)", "Player 3 (you)"}));
    EXPECT_EQ(state.StatusLine(), "Waiting for the host to choose a map.");

    const NetStart start{"canyon", 50.0f, 50.0f, {1, 2, 3}, {}};
    const GuestWaiting::Step play = state.Take(Message(start));
    EXPECT_EQ(play.Do, GuestWaiting::Next::Play);
    EXPECT_EQ(play.Start, start);
    state.Take(Message(NetLobby{0x02, true}));
    // With no Lobby passed, the places stay as the last one gave them.
    state.MatchEnded();  // the Lobby saying so went to the match
    EXPECT_EQ(state.StatusLine(), "Waiting for the host to choose a map.");
    // A guest joined during the match: the match's last Lobby says who.
    state.MatchEnded(NetLobby{0x03, false});
    EXPECT_EQ(state.PlaceLines(), (std::vector<std::string>{"Player (the host)", "Player 2", "Player 3 (you)"}));
    EXPECT_EQ(state.StatusLine(), "Waiting for the host to choose a map.");
    // Frames and Ends are the match's: nothing here.
    EXPECT_EQ(state.Take(Message(NetFrame{0, {1}})).Do, GuestWaiting::Next::Wait);
    EXPECT_EQ(state.Take(Message(NetEnd{0, 1})).Do, GuestWaiting::Next::Wait);
}

TEST(GuestWaiting, LeavesWithTheLineOfARefusalOrAnEndedLink)
{
    // One refusal and two ends of the link, each carrying its report line as a screen would read
    // it.
    const NetEvent events[] = {
        {NetEventKind::Refused, NetHostSeat, NetRefused{NetRefusal::Full, NetProtocolVersion, "0.1.0", "b"},
         NetLeaveReason::Closed, "brimolund: refused by the host at 10.0.0.2:30610: the game is full"},
        {NetEventKind::Left, NetHostSeat, {}, NetLeaveReason::Closed, "brimolund: the host at 10.0.0.2:30610 closed the game"},
        {NetEventKind::Left, NetHostSeat, {}, NetLeaveReason::TimedOut, "brimolund: no game answered at 10.0.0.2:30610"},
    };
    const std::string lines[] = {
        "Refused by the host at 10.0.0.2:30610: the game is full.",
        "The host at 10.0.0.2:30610 closed the game.",
        "No game answered at 10.0.0.2:30610.",
    };
    for (std::size_t i = 0; i < std::size(events); ++i) {
        // A new state for each event, so one leaving cannot affect the next.
        GuestWaiting state;
        const GuestWaiting::Step step = state.Take(events[i]);
        EXPECT_EQ(step.Do, GuestWaiting::Next::Leave);
        // The line is the report as ScreenLine gives it: prefix gone, first letter a capital, a
        // full stop added.
        EXPECT_EQ(step.Line, lines[i]);
    }
}
