// A match played through RunMatch is recorded, and its recording replays to
// the same state frame by frame (CheckRecordedMatch); a recording changed in
// any input it holds is caught at the frame the change first shows.
#include "MatchFixtures.h"
#include "combat/Bullet.h"
#include "frontend/MapRecipes.h"
#include "match/FrameClock.h"
#include "match/MatchLoop.h"
#include "match/MatchReplay.h"
#include "platform/SharedObjects.h"
#include "replay/ReplayFolder.h"
#include "replay/ReplayReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

sf::Event Event(sf::Event::EventType type, sf::Keyboard::Key key = sf::Keyboard::Unknown)
{
    sf::Event event{};
    event.type = type;
    event.key.code = key;
    return event;
}

// One frame of a scripted player: the events, the keys and buttons held, the
// pointer, and the frame's length.
struct Step {
    std::vector<sf::Event> Events;
    sf::Keyboard::Key Walk = sf::Keyboard::Unknown;
    bool Fire = false;
    bool Blast = false;
    int MouseX = 400;
    int MouseY = 300;
    float Seconds = 0.05f;
};

// Walks, fires round the player, blasts, pauses with P and loses the focus
// (which pauses too; P resumes): 160 frames, 8 s of play.
std::vector<Step> ScriptedPlay()
{
    std::vector<Step> steps(160);
    const sf::Keyboard::Key legs[] = {sf::Keyboard::W, sf::Keyboard::D, sf::Keyboard::S, sf::Keyboard::A};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step& step = steps[i];
        step.Walk = legs[(i / 20) % 4];
        step.Fire = i % 3 != 0;
        step.Blast = i == 50 || i == 120;
        step.MouseX = 400 + static_cast<int>((i * 37) % 200) - 100;
        step.MouseY = 300 + static_cast<int>((i * 53) % 160) - 80;
        step.Seconds = 0.03f + 0.01f * static_cast<float>(i % 5);
    }
    steps[30].Events = {Event(sf::Event::KeyPressed, sf::Keyboard::P)};
    steps[40].Events = {Event(sf::Event::KeyPressed, sf::Keyboard::P)};
    steps[90].Events = {Event(sf::Event::LostFocus)};
    steps[100].Events = {Event(sf::Event::GainedFocus), Event(sf::Event::KeyPressed, sf::Keyboard::P)};
    return steps;
}

class MatchReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenTestWindow();
        ClearWorld();
        ASSERT_TRUE(LoadTestMap(CanyonRecipe));
        ClearBullets();
        ::setenv("XDG_STATE_HOME", State.c_str(), 1);
    }
    void TearDown() override
    {
        MatchTestSeams = MatchSeams();
        FrameTimeSource = nullptr;
        GameInput->ReleaseAll();
        ClearBullets();
        ::setenv("XDG_STATE_HOME", (std::filesystem::temp_directory_path() / "brimolund-test-state").c_str(), 1);
    }

    // Plays RunMatch over the steps, recorded as a Canyon match, and returns
    // its recording as read back.
    ReplayReadResult PlayRecorded(const std::vector<Step>& steps)
    {
        std::size_t frame = 0;
        bool polled = false;
        double now = 0.0;
        FrameTimeSource = [&] { return now; };
        MatchTestSeams.HasFocus = [] { return false; };
        MatchTestSeams.PollEvent = [&](sf::Event& event) {
            const Step& step = steps[frame];
            if (!polled) {
                GameInput->ReleaseAll();
                GameInput->SetKey(step.Walk, true);
                GameInput->SetMouseButton(sf::Mouse::Left, step.Fire);
                GameInput->SetMouseButton(sf::Mouse::Right, step.Blast);
                GameInput->SetMousePosition(step.MouseX, step.MouseY);
                polled = true;
                Pending = step.Events;
            }
            if (Pending.empty())
                return false;
            event = Pending.front();
            Pending.erase(Pending.begin());
            return true;
        };
        MatchTestSeams.BeforePresent = [&] { now += static_cast<double>(steps[frame].Seconds); };
        MatchTestSeams.AfterFrame = [&](const MatchFrameReport&) {
            polled = false;
            return ++frame < steps.size();
        };
        RunMatch(CanyonRecipe.StartX, CanyonRecipe.StartZ, "canyon");
        MatchTestSeams = MatchSeams();
        std::string why;
        const std::string folder = ReplayFolderPath(why);
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? ReplayReadResult{} : ReadReplay(files.front().string());
    }

    // The recording, checked from the same start the match had.
    ReplayCheck Check(const ReplayRecording& recording)
    {
        ClearBullets();
        return CheckRecordedMatch(recording);
    }

    const std::filesystem::path State = MakeTempDir("replay-state");
    std::vector<sf::Event> Pending;
};

}  // namespace

TEST_F(MatchReplayTest, ARecordedMatchReplaysToTheSameStateEveryFrame)
{
    const std::vector<Step> steps = ScriptedPlay();
    const ReplayReadResult read = PlayRecorded(steps);
    ASSERT_EQ(read.Outcome, ReplayOutcome::Whole) << read.Line;
    const ReplayRecording& recording = read.Recording;
    EXPECT_EQ(recording.Header.Map, "canyon");
    ASSERT_EQ(recording.Frames.size(), steps.size());
    ASSERT_TRUE(recording.End);
    EXPECT_EQ(recording.End->Winner, -1) << "the test ended the match: cut short";

    // What the frames read is what the script gave.
    EXPECT_EQ(recording.Frames[30].Events.size(), 1u);
    EXPECT_EQ(recording.Frames[7].MouseX, steps[7].MouseX);
    EXPECT_FLOAT_EQ(recording.Frames[7].FrameSeconds, steps[7].Seconds);
    std::size_t draws = 0;
    std::size_t worldDigests = 0;
    for (const ReplayFrame& frame : recording.Frames) {
        draws += frame.Randoms.size();
        worldDigests += frame.WorldDigest ? 1 : 0;
    }
    EXPECT_GT(draws, 0u) << "no bot fired: the script does not reach rand()";
    EXPECT_GE(worldDigests, 6u) << "a world digest after every second of play";

    const ReplayCheck check = Check(recording);
    EXPECT_TRUE(check.Same) << check.Difference;
    EXPECT_EQ(check.Frames, static_cast<int>(steps.size()));
    EXPECT_EQ(check.Outcome, "cut short");
}

// A recording changed in what a frame read replays the same up to that frame
// and is caught there (or where the change first shows).
TEST_F(MatchReplayTest, AChangedInputIsCaughtAtItsFrame)
{
    const ReplayReadResult read = PlayRecorded(ScriptedPlay());
    ASSERT_EQ(read.Outcome, ReplayOutcome::Whole) << read.Line;
    std::size_t drawingFrame = 0;
    for (std::size_t i = 0; i < read.Recording.Frames.size() && drawingFrame == 0; ++i)
        if (!read.Recording.Frames[i].Randoms.empty())
            drawingFrame = i;
    ASSERT_GT(drawingFrame, 0u);

    struct Case {
        const char* What;
        std::function<void(ReplayRecording&)> Change;
        std::string Expected;  // the start of the difference
    };
    const Case cases[] = {
        {"a frame 10 ms longer", [](ReplayRecording& r) { r.Frames[12].FrameSeconds += 0.01f; },
         "frame 12: the combatants differ"},
        {"the walk key of a frame", [](ReplayRecording& r) { r.Frames[15].Keys ^= ReplayKeyW | ReplayKeyS; },
         "frame 15: the combatants differ"},
        {"a pause key removed", [](ReplayRecording& r) { r.Frames[30].Events.clear(); },
         "frame 30: the combatants differ"},
        {"a bot's rand() value",
         [drawingFrame](ReplayRecording& r) { r.Frames[drawingFrame].Randoms[0] += 7; },
         "frame " + std::to_string(drawingFrame) + ": the bullets differ"},
        {"a rand() value left out",
         [drawingFrame](ReplayRecording& r) { r.Frames[drawingFrame].Randoms.pop_back(); },
         "frame " + std::to_string(drawingFrame) + ": the match drew"},
        {"the recorded winner", [](ReplayRecording& r) { r.End->Winner = 2; }, "the end: the recording's match"},
    };
    for (const Case& c : cases) {
        ReplayRecording changed = read.Recording;
        c.Change(changed);
        const ReplayCheck check = Check(changed);
        EXPECT_FALSE(check.Same) << c.What;
        EXPECT_EQ(check.Difference.rfind(c.Expected, 0), 0u) << c.What << ": " << check.Difference;
    }
}

// A recording that cannot be written says so once; the match plays on.
TEST_F(MatchReplayTest, AFolderThatCannotBeMadeLeavesTheMatchGoing)
{
    WriteBytes(State / "brimolund", "a file where the folder would be");
    std::vector<Step> steps = ScriptedPlay();
    steps.resize(20);
    std::size_t frames = 0;
    double now = 0.0;
    FrameTimeSource = [&] { return now += 0.05; };
    MatchTestSeams.PollEvent = [](sf::Event&) { return false; };
    MatchTestSeams.AfterFrame = [&](const MatchFrameReport&) { return ++frames < steps.size(); };
    ::testing::internal::CaptureStderr();
    RunMatch(CanyonRecipe.StartX, CanyonRecipe.StartZ, "canyon");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames, steps.size());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("brimolund"), std::string::npos) << said;
}
