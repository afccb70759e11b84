// The view scrolls by the pointer only while the player is at the window: it
// stands still from the frame whose events say the window lost the keyboard
// or the pointer left it, until both are back; a recording keeps those
// events, so the replayed view scrolls and stands as the played one did.
#include "MatchFixtures.h"
#include "combat/Bullet.h"
#include "world/MapRecipes.h"
#include "match/FrameClock.h"
#include "match/MatchLoop.h"
#include "match/MatchReplay.h"
#include "match/WindowPresence.h"
#include "platform/SharedObjects.h"
#include "replay/ReplayFolder.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

sf::Event Event(sf::Event::EventType type, sf::Keyboard::Key key = sf::Keyboard::Unknown)
{
    sf::Event event{};
    event.type = type;
    event.key.code = key;
    return event;
}

const sf::Event PauseKey = Event(sf::Event::KeyPressed, sf::Keyboard::P);
const sf::Event Left = Event(sf::Event::MouseLeft);
const sf::Event Entered = Event(sf::Event::MouseEntered);
const sf::Event Lost = Event(sf::Event::LostFocus);
const sf::Event Gained = Event(sf::Event::GainedFocus);

constexpr float FrameSeconds = 0.1f;  // a step of 1 unit at 10 units a second

class EdgeScrollTest : public CanyonMatchTest {
protected:
    EdgeScrollTest() : CanyonMatchTest("edge-scroll-state") {}

    // Plays a match paused by P in its first frame, with the pointer at the
    // picture's right edge in every frame and these events; the window's
    // answer to whether it has the keyboard is `hasFocus`. Returns the
    // focus's x after each frame (the right edge scrolls it 1 unit a frame).
    // Recorded as a Canyon match when `record`.
    std::vector<float> Play(std::vector<std::vector<sf::Event>> events, bool hasFocus, bool record = false)
    {
        events.front().insert(events.front().begin(), PauseKey);
        std::vector<float> focusX;
        std::size_t frame = 0;
        std::size_t polled = 0;
        int clockReads = 0;
        FrameTimeSource = [&clockReads] { return FrameSeconds * static_cast<double>(clockReads++); };
        MatchTestSeams.HasFocus = [hasFocus] { return hasFocus; };
        MatchTestSeams.PollEvent = [&](sf::Event& event) {
            GameInput->SetMousePosition(790, 300);
            if (polled == events[frame].size())
                return false;
            event = events[frame][polled++];
            return true;
        };
        MatchTestSeams.AfterFrame = [&](const MatchFrameReport& report) {
            EXPECT_TRUE(report.Paused) << "frame " << frame;
            focusX.push_back(SceneCamera.FocusX);
            polled = 0;
            return ++frame < events.size();
        };
        RunMatch(CanyonRecipe.StartX, CanyonRecipe.StartZ, record ? "canyon" : "");
        MatchTestSeams = MatchSeams();
        FrameTimeSource = nullptr;
        return focusX;
    }

    // The one recording in the state folder.
    std::filesystem::path Recorded()
    {
        std::string why;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(ReplayFolderPath(why)))
            files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::filesystem::path() : files.front();
    }
};

// Which frames scrolled: the focus's steps from frame to frame, 1 or 0.
std::vector<int> Steps(const std::vector<float>& focusX)
{
    std::vector<int> steps;
    float before = 0.0f;
    for (const float x : focusX) {
        steps.push_back(static_cast<int>(x - before + 0.5f));
        before = x;
    }
    return steps;
}

}  // namespace

TEST(WindowPresence, FollowsTheFocusAndThePointer)
{
    const struct {
        const char* Name;
        std::vector<sf::Event> Events;
        bool There;
    } cases[] = {
        {"nothing yet", {}, true},
        {"pointer left", {Left}, false},
        {"pointer left and came back", {Left, Entered}, true},
        {"keyboard lost", {Lost}, false},
        {"keyboard lost and regained", {Lost, Gained}, true},
        {"both away, the keyboard back", {Lost, Left, Gained}, false},
        {"both away, the pointer back", {Left, Lost, Entered}, false},
        {"both away, both back", {Left, Lost, Entered, Gained}, true},
        {"other events change nothing", {Left, PauseKey, Event(sf::Event::Resized), Event(sf::Event::MouseMoved)},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowPresence presence;
        for (const sf::Event& event : c.Events)
            presence.Apply(event);
        EXPECT_EQ(presence.PlayerThere(), c.There);
    }
}

TEST_F(EdgeScrollTest, APausedMatchScrollsOnlyWhileThePlayerIsAtTheWindow)
{
    const struct {
        const char* Name;
        std::vector<std::vector<sf::Event>> Events;  // per frame
        bool HasFocus;
        std::vector<int> Steps;
    } cases[] = {
        {"the pointer stays", {{}, {}, {}, {}, {}}, true, {1, 1, 1, 1, 1}},
        {"the pointer leaves and comes back", {{}, {Left}, {}, {Entered}, {}}, true, {1, 0, 0, 1, 1}},
        {"another window takes the keyboard and gives it back", {{}, {Lost}, {}, {Gained}, {}}, false,
         {1, 0, 0, 1, 1}},
        {"both away; the keyboard comes back first", {{}, {Lost, Left}, {Gained}, {Entered}, {}}, false,
         {1, 0, 0, 1, 1}},
        // A window manager's grab during a click: the window never lost the
        // keyboard, and the match keeps that as a regain.
        {"a loss of focus the window does not have", {{}, {Lost}, {}, {}, {}}, true, {1, 1, 1, 1, 1}},
        {"the pointer leaves and comes back in one frame", {{}, {Left, Entered}, {}, {}, {}}, true,
         {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<float> focusX = Play(c.Events, c.HasFocus);
        ASSERT_EQ(focusX.size(), c.Events.size());
        EXPECT_EQ(Steps(focusX), c.Steps);
    }
}

// The recording keeps the pointer's leaving and entering, and the replay
// scrolls by them: its view ends where the played one did. Without them it
// would scroll on.
TEST_F(EdgeScrollTest, TheReplayedViewStandsWhereThePlayedOneStood)
{
    const std::vector<float> played =
        Play({{}, {}, {Left}, {}, {}, {}, {Entered}, {}, {Lost}, {}, {Gained}, {}}, false, true);
    ASSERT_EQ(played.size(), 12u);
    const Camera playedView = SceneCamera;
    EXPECT_NEAR(playedView.FocusX, 6.0f, 1e-4f) << "6 of the 12 frames scroll";

    const std::filesystem::path recording = Recorded();
    std::vector<ReplayFrame> frames;
    std::optional<ReplayEnd> end;
    ReplayOpening opening;
    {
        ReplayReader reader(recording.string());
        ReadThrough(reader, [&frames](const ReplayFrame& frame) { frames.push_back(frame); });
        EXPECT_EQ(reader.Outcome(), ReplayOutcome::Whole) << reader.Line();
        end = reader.End();
        opening = reader.Opening();
    }
    ASSERT_EQ(frames.size(), 12u);
    ASSERT_EQ(frames[2].Events.size(), 1u);
    EXPECT_EQ(frames[2].Events[0].Type, ReplayMouseLeft);
    ASSERT_EQ(frames[6].Events.size(), 1u);
    EXPECT_EQ(frames[6].Events[0].Type, ReplayMouseEntered);

    ClearBullets();
    {
        ReplayReader reader(recording.string());
        const ReplayCheck check = CheckRecordedMatch(reader, true);
        EXPECT_TRUE(check.Same) << check.Difference;
    }
    EXPECT_EQ(SceneCamera, playedView);

    // The same frames without the pointer's leaving, written anew.
    frames[2].Events.clear();
    const std::filesystem::path changed = MakeTempDir("edge-scroll-changed") / "changed.replay";
    {
        ReplayWriter writer;
        ASSERT_TRUE(writer.Open(changed.string(), opening.Header, opening.Start));
        for (const ReplayFrame& frame : frames)
            writer.AddFrame(frame, true);
        writer.Finish(*end);
    }
    ClearBullets();
    ReplayReader reader(changed.string());
    EXPECT_TRUE(CheckRecordedMatch(reader, true).Same) << "the view is not part of the check";
    EXPECT_NEAR(SceneCamera.FocusX, 10.0f, 1e-4f) << "without the leaving, only the lost keyboard stops it";
}
