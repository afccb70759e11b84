// A match played through RunMatch is recorded, and its recording replays to
// the same state frame by frame (CheckRecordedMatch) and says how it ended:
// closed, won by the player or a bot, cut, or full; a recording changed in
// any input or in its end is caught at the frame the change first shows.
// BRIMOLUND_RECORD=0 records nothing.
#include "MatchFixtures.h"
#include "combat/Bullet.h"
#include "world/MapRecipes.h"
#include "match/FrameClock.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"
#include "match/MatchFrame.h"
#include "match/MatchLoop.h"
#include "match/MatchRecorder.h"
#include "match/MatchReplay.h"
#include "platform/Camera.h"
#include "platform/SharedObjects.h"
#include "replay/ReplayFolder.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "replay/WholeRecording.h"
#include "support/TestSupport.h"
#include "world/DerivedMaps.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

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

// The seconds of play of these steps (paused ones not counted), as the
// recorder adds them up.
double PlaySeconds(const std::vector<Step>& steps)
{
    double seconds = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if ((i < 30 || i >= 40) && (i < 90 || i >= 100))
            seconds += static_cast<double>(steps[i].Seconds);
    return seconds;
}

// A world of one floor of blocks at layer 5, tinted, its maps derived as at
// start-up; no bullets. Combatants stand on it at a height of -4.
void FloorWorld()
{
    ClearWorld();
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z) {
            PlaceBlock(x, 5, z, Tint{0.5f, 0.6f, 0.7f});
            for (int layer = 0; layer < WorldLayers; ++layer)
                ExposureGrid[x][layer][z] = 1;
        }
    DeriveTestMaps();
    ClearBullets();
}

// Forty bullets of `owner` (a life's worth) standing where each of `targets`
// stands in a match begun at (50, 50) on the floor. In frames of no time
// they do not move, and each frame one of them hits.
void BulletsOn(int owner, const std::vector<int>& targets)
{
    const float starts[4][2] = {{50, 50}, {90, 50}, {10, 50}, {50, 90}};
    for (const int target : targets)
        for (int i = 0; i < 40; ++i)
            FireBullet(starts[target][0], -4.0f, starts[target][1], 0.0f, 1.0f, owner);
}

class MatchReplayTest : public CanyonMatchTest {
protected:
    MatchReplayTest() : CanyonMatchTest("replay-state") {}

    // Plays RunMatch over the steps (fewer when the match is won first) from
    // (startX, startZ), recorded as a match on `map`, and returns the path
    // of its recording.
    std::string PlayRecorded(const std::vector<Step>& steps, float startX = CanyonRecipe.StartX,
                             float startZ = CanyonRecipe.StartZ, const std::string& map = "canyon")
    {
        std::size_t frame = 0;
        bool polled = false;
        // The clock reads the time once when it starts and once per frame.
        std::size_t clockReads = 0;
        FrameTimeSource = [&] {
            double now = 0.0;
            for (std::size_t i = 0; i < clockReads && i < steps.size(); ++i)
                now += static_cast<double>(steps[i].Seconds);
            ++clockReads;
            return now;
        };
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
        MatchTestSeams.AfterFrame = [&](const MatchFrameReport&) {
            polled = false;
            return ++frame < steps.size();
        };
        RunMatch(startX, startZ, map);
        MatchTestSeams = MatchSeams();
        FrameTimeSource = nullptr;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Folder()))
            files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        const fs::path kept = State / (std::to_string(++Played) + ".replay");
        fs::rename(files.front(), kept);
        return kept.string();
    }

    std::string Folder() const
    {
        std::string why;
        return ReplayFolderPath(why);
    }

    // The recording at `path` checked as --check-replay checks it: read
    // through once, then replayed from its start.
    ReplayCheck Check(const std::string& path)
    {
        {
            ReplayReader reader(path);
            const ReplayOutcome outcome = ReadThrough(reader);
            EXPECT_NE(outcome, ReplayOutcome::Refused) << reader.Line();
        }
        ClearBullets();
        ReplayReader reader(path);
        return CheckRecordedMatch(reader);
    }

    // The recording changed and written anew next to it.
    std::string Rewritten(const WholeRecording& recording)
    {
        const std::string path = (State / (std::to_string(++Played) + "-changed.replay")).string();
        std::ostringstream said;
        EXPECT_TRUE(WriteWhole(path, recording, said)) << said.str();
        EXPECT_EQ(said.str(), "");
        return path;
    }

    std::vector<sf::Event> Pending;
    int Played = 0;
};

}  // namespace

TEST_F(MatchReplayTest, ARecordedMatchReplaysToTheSameStateEveryFrame)
{
    const std::vector<Step> steps = ScriptedPlay();
    const std::string path = PlayRecorded(steps);
    const WholeRecording recording = ReadWholeFile(path);
    ASSERT_EQ(recording.Outcome, ReplayOutcome::Whole) << recording.Line;
    EXPECT_EQ(recording.Header.Map, "canyon");
    ASSERT_EQ(recording.Frames.size(), steps.size());
    ASSERT_TRUE(recording.End);
    EXPECT_EQ(recording.End->Ending, ReplayClosed) << "the test ended the match";
    EXPECT_EQ(recording.End->PlayMilliseconds, static_cast<std::uint32_t>(PlaySeconds(steps) * 1000.0 + 0.5));

    // What the frames read is what the script gave.
    EXPECT_EQ(recording.Frames[30].Events.size(), 1u);
    EXPECT_EQ(recording.Frames[7].Inputs[0].MouseX, steps[7].MouseX);
    EXPECT_EQ(recording.Frames[7].Inputs[0].Keys, ReplayKeyW);
    EXPECT_FLOAT_EQ(recording.Frames[7].FrameSeconds, steps[7].Seconds);
    std::size_t draws = 0;
    std::size_t worldDigests = 0;
    for (const ReplayFrame& frame : recording.Frames) {
        draws += frame.Randoms.size();
        worldDigests += frame.WorldDigest ? 1 : 0;
    }
    EXPECT_GT(draws, 0u) << "no bot fired: the script does not reach rand()";
    EXPECT_GE(worldDigests, 6u) << "a world digest after every second of play";

    const ReplayCheck check = Check(path);
    EXPECT_TRUE(check.Same) << check.Difference;
    EXPECT_EQ(check.Frames, static_cast<int>(steps.size()));
    EXPECT_EQ(check.Outcome, "closed");
}

// A long pause is one run in the recording, and the check passes over it
// whole instead of playing its frames one by one: a crafted file of billions
// of paused frames in a few bytes checks as fast as a short one.
TEST_F(MatchReplayTest, ALongPauseIsCheckedWithoutPlayingItsFramesOneByOne)
{
    // (Each paused frame of the live match waits for the display's next
    // one: 400 frames take the test about 7 s.)
    std::vector<Step> steps(400);
    for (Step& step : steps)
        step.Seconds = 0.001f;
    steps[5].Events = {Event(sf::Event::KeyPressed, sf::Keyboard::P)};
    steps[390].Events = {Event(sf::Event::KeyPressed, sf::Keyboard::P)};
    const ReplayCheck check = Check(PlayRecorded(steps));
    EXPECT_TRUE(check.Same) << check.Difference;
    EXPECT_EQ(check.Frames, steps.size());
    EXPECT_LT(check.Played, 50u) << "the pause's run played frame by frame";
}

// A recording changed in what a frame read, or in what its end says, replays
// the same up to that frame and is caught there (or where the change first
// shows).
TEST_F(MatchReplayTest, AChangedInputOrEndIsCaughtAtItsFrame)
{
    const WholeRecording read = ReadWholeFile(PlayRecorded(ScriptedPlay()));
    ASSERT_EQ(read.Outcome, ReplayOutcome::Whole) << read.Line;
    std::size_t drawingFrame = 0;
    for (std::size_t i = 0; i < read.Frames.size() && drawingFrame == 0; ++i)
        if (!read.Frames[i].Randoms.empty())
            drawingFrame = i;
    ASSERT_GT(drawingFrame, 0u);
    std::size_t digestFrame = 150;
    while (digestFrame < read.Frames.size() && !read.Frames[digestFrame].StateDigest)
        ++digestFrame;
    std::size_t worldFrame = 0;
    for (std::size_t i = 0; i < read.Frames.size() && worldFrame == 0; ++i)
        if (read.Frames[i].WorldDigest)
            worldFrame = i;
    ASSERT_LT(digestFrame, read.Frames.size());
    ASSERT_GT(worldFrame, 0u);

    struct Case {
        const char* What;
        std::function<void(WholeRecording&)> Change;
        std::string Expected;  // the start of the difference
    };
    const Case cases[] = {
        {"a frame 10 ms longer", [](WholeRecording& r) { r.Frames[12].FrameSeconds += 0.01f; },
         "frame 12: the combatants differ"},
        {"the walk key of a frame", [](WholeRecording& r) { r.Frames[15].Inputs[0].Keys ^= ReplayKeyW | ReplayKeyS; },
         "frame 15: the combatants differ"},
        {"a pause key removed", [](WholeRecording& r) { r.Frames[30].Events.clear(); },
         "frame 30: the combatants differ"},
        {"a bot's rand() value", [drawingFrame](WholeRecording& r) { r.Frames[drawingFrame].Randoms[0] += 7; },
         "frame " + std::to_string(drawingFrame) + ": the bullets differ"},
        {"a rand() value left out", [drawingFrame](WholeRecording& r) { r.Frames[drawingFrame].Randoms.pop_back(); },
         "frame " + std::to_string(drawingFrame) + ": the match drew"},
        {"a rand() value too many", [drawingFrame](WholeRecording& r) { r.Frames[drawingFrame].Randoms.push_back(5); },
         "frame " + std::to_string(drawingFrame) + ": the match drew"},
        {"a kept state digest", [digestFrame](WholeRecording& r) { *r.Frames[digestFrame].StateDigest ^= 1; },
         "frame " + std::to_string(digestFrame) + ": the bullets differ"},
        {"a kept world digest", [worldFrame](WholeRecording& r) { *r.Frames[worldFrame].WorldDigest ^= 1; },
         "frame " + std::to_string(worldFrame) + ": the world differs"},
        {"the recorded winner", [](WholeRecording& r) { r.End->Ending = 2; },
         "the end: the recording's match ended \"Bot2 Wins\", the replayed one goes on"},
        {"the play time of the end", [](WholeRecording& r) { r.End->PlayMilliseconds += 1; },
         "the end: the recording's match lasted"},
        {"the combatants at the end", [](WholeRecording& r) { r.End->StateDigest ^= std::uint64_t{1} << 40; },
         "the end: the combatants differ"},
        {"the world at the end", [](WholeRecording& r) { r.End->WorldDigest ^= 1; }, "the end: the world differs"},
    };
    for (const Case& c : cases) {
        WholeRecording changed = read;
        c.Change(changed);
        const ReplayCheck check = Check(Rewritten(changed));
        EXPECT_FALSE(check.Same) << c.What;
        EXPECT_EQ(check.Difference.rfind(c.Expected, 0), 0u) << c.What << ": " << check.Difference;
    }
    // Unchanged, and written again without its runs, it checks the same.
    const ReplayCheck same = Check(Rewritten(read));
    EXPECT_TRUE(same.Same) << same.Difference;
}

// A match won by the player, and one won by a bot, check with their winner.
// Bullets carried into the match stand on the combatants; frames of no time
// let one hit each frame, then two seconds of play end the match.
TEST_F(MatchReplayTest, AWonMatchChecksWithItsWinner)
{
    std::vector<Step> steps(260);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i].Seconds = i < 125 ? 0.0f : 1.0f / 60.0f;
    struct Case {
        int Owner;
        std::vector<int> Targets;
        int Winner;
        const char* Outcome;
    } cases[] = {
        {0, {1, 2, 3}, 0, "Player Wins"},
        {3, {0, 1, 2}, 3, "Bot3 Wins"},
    };
    for (const Case& c : cases) {
        FloorWorld();
        BulletsOn(c.Owner, c.Targets);
        const std::string path = PlayRecorded(steps, 50.0f, 50.0f, "island");
        const WholeRecording recording = ReadWholeFile(path);
        ASSERT_EQ(recording.Outcome, ReplayOutcome::Whole) << recording.Line;
        ASSERT_TRUE(recording.End);
        EXPECT_EQ(recording.End->Ending, c.Winner) << c.Outcome;
        EXPECT_LT(recording.Frames.size(), steps.size()) << c.Outcome << ": the match was won";

        const ReplayCheck check = Check(path);
        EXPECT_TRUE(check.Same) << c.Outcome << ": " << check.Difference;
        EXPECT_EQ(check.Outcome, c.Outcome);
        EXPECT_EQ(check.Frames, static_cast<int>(recording.Frames.size()));

        // The same match said to have been closed, or won by another, or to
        // go on after it was won, differs.
        WholeRecording closed = recording;
        closed.End->Ending = ReplayClosed;
        const ReplayCheck closedCheck = Check(Rewritten(closed));
        EXPECT_FALSE(closedCheck.Same) << c.Outcome;
        EXPECT_EQ(closedCheck.Difference.rfind("the end: the recording's match ended \"closed\"", 0), 0u)
            << closedCheck.Difference;
        WholeRecording longer = recording;
        longer.Frames.push_back(longer.Frames.back());
        const ReplayCheck longerCheck = Check(Rewritten(longer));
        EXPECT_FALSE(longerCheck.Same) << c.Outcome;
        EXPECT_EQ(longerCheck.Difference, "frame " + std::to_string(recording.Frames.size()) +
                                              ": the match ended after frame " +
                                              std::to_string(recording.Frames.size() - 1) + ", the recording goes on");
    }
}

// A recording cut at a block's end, or inside a block, replays up to its
// last whole block and says where it is cut; it is no difference.
TEST_F(MatchReplayTest, ACutRecordingChecksUpToItsCut)
{
    const std::string path = PlayRecorded(ScriptedPlay());
    const std::string bytes = ReadBytes(path);
    // The records: the header, the start, blocks, the end, walked by their
    // heads' lengths.
    std::vector<std::size_t> ends;
    std::vector<std::uint32_t> framesBefore;
    std::uint32_t frames = 0;
    for (std::size_t at = ReplayPreambleBytes; at + RecordHeadBytes <= bytes.size();) {
        std::uint32_t length = 0;
        std::uint8_t kind = 0;
        ASSERT_TRUE(ReadRecordHead(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, kind, length));
        if (kind == FramesRecord) {
            std::uint32_t count = 0;
            std::memcpy(&count, bytes.data() + at + RecordHeadBytes + 4, 4);
            frames += count;
        }
        at += RecordFrameBytes + length;
        ends.push_back(at);
        framesBefore.push_back(frames);
    }
    ASSERT_GE(ends.size(), 5u);
    // After the start, after each block, and inside the record that follows.
    for (std::size_t r = 1; r + 1 < ends.size(); ++r)
        for (const std::size_t cut : {ends[r], ends[r] + 20}) {
            const std::string cutPath = (State / "cut.replay").string();
            WriteBytes(cutPath, bytes.substr(0, cut));
            const ReplayCheck check = Check(cutPath);
            const std::uint32_t kept = framesBefore[r];
            EXPECT_TRUE(check.Same) << "cut at byte " << cut << ": " << check.Difference;
            EXPECT_EQ(check.Frames, static_cast<int>(kept)) << cut;
            EXPECT_EQ(check.Outcome, "cut at frame " + std::to_string(kept)) << cut;
        }
}

// A recording whose file reached its bound ends there with one line; the
// match goes on, and the recording checks as "recording full".
TEST_F(MatchReplayTest, ARecordingThatReachesItsBoundChecksAsFull)
{
    const std::string path = (State / "full.replay").string();
    const auto play = [&path](std::size_t bound, int frames) {
        ClearWorld();
        EXPECT_TRUE(LoadTestMap(CanyonRecipe));
        ClearBullets();
        Match match(CanyonRecipe.StartX, CanyonRecipe.StartZ);
        fs::remove(path);
        MatchRecorder recorder("canyon", CanyonRecipe.StartX, CanyonRecipe.StartZ, path, bound);
        EXPECT_TRUE(recorder.Recording());
        int frame = 0;
        const MatchFramesResult result = SimulateMatchFrames(
            match,
            [&frame, frames](FrameRead&) {
                if (frame++ == frames)
                    return -1.0f;
                ReplayInput input;
                input.Keys = frame % 120 < 60 ? ReplayKeyW : ReplayKeyS;
                input.Buttons = ReplayButtonLeft;
                input.MouseX = 300 + frame % 200;
                input.MouseY = 300;
                SetInput(input, *GameInput);
                return 1.0f / 60.0f;
            },
            {recorder.Sink()});
        recorder.Finish(result.Winner >= 0 ? result.Winner : ReplayClosed, match.Combatants);
        return result.Frames;
    };
    play(MaxReplayFileBytes, 0);
    const std::size_t opening = fs::file_size(path);

    ::testing::internal::CaptureStderr();
    const int played = play(opening + ReplayBlockBytes + 8000, 1200);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(played, 1200) << "the match goes on";
    const WholeRecording recording = ReadWholeFile(path);
    ASSERT_EQ(recording.Outcome, ReplayOutcome::Whole) << recording.Line;
    ASSERT_TRUE(recording.End);
    EXPECT_EQ(recording.End->Ending, ReplayFull);
    EXPECT_LT(recording.Frames.size(), 1200u);
    EXPECT_LE(fs::file_size(path), opening + ReplayBlockBytes + 8000);
    EXPECT_EQ(said, "Replay \"" + path + "\" is full: it ends at frame " + std::to_string(recording.Frames.size()) +
                        " and the match goes on unrecorded\n");

    const ReplayCheck check = Check(path);
    EXPECT_TRUE(check.Same) << check.Difference;
    EXPECT_EQ(check.Outcome, "recording full");
    EXPECT_EQ(check.Frames, static_cast<int>(recording.Frames.size()));
}

// BRIMOLUND_RECORD: 0 records nothing; 1 or unset records; anything else
// says one line and records.
TEST_F(MatchReplayTest, RecordingIsOffOnlyWithZero)
{
    struct Case {
        const char* Value;
        bool Wanted;
        std::string Said;
    } cases[] = {
        {nullptr, true, ""},
        {"1", true, ""},
        {"0", false, ""},
        {"", true, "BRIMOLUND_RECORD=\"\" is neither 0 nor 1: matches are recorded\n"},
        {"off", true, "BRIMOLUND_RECORD=\"off\" is neither 0 nor 1: matches are recorded\n"},
        {"00", true, "BRIMOLUND_RECORD=\"00\" is neither 0 nor 1: matches are recorded\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream said;
        EXPECT_EQ(RecordingWanted(c.Value, said), c.Wanted) << (c.Value ? c.Value : "(unset)");
        EXPECT_EQ(said.str(), c.Said);
    }

    const ScopedEnv recordNothing("BRIMOLUND_RECORD", "0");
    {
        MatchRecorder recorder("canyon", CanyonRecipe.StartX, CanyonRecipe.StartZ);
        EXPECT_FALSE(recorder.Recording());
    }
    std::vector<Step> steps = ScriptedPlay();
    steps.resize(10);
    std::size_t frames = 0;
    MatchTestSeams.PollEvent = [](sf::Event&) { return false; };
    MatchTestSeams.AfterFrame = [&](const MatchFrameReport&) { return ++frames < steps.size(); };
    RunMatch(CanyonRecipe.StartX, CanyonRecipe.StartZ, "canyon");
    EXPECT_EQ(frames, steps.size());
    EXPECT_FALSE(fs::exists(Folder())) << "no folder, no file";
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

// A reader tells pause from play by a recording's events alone
// (PausedInFrame: the replay folder counts a cut recording's play so): for
// every frame's events, from a running match and from a paused one, with the
// window holding the keyboard or not, the answer is the match's own, given
// the events the recording keeps of the frame (Handled).
TEST(MatchPause, ARecordingsEventsTellPauseAsTheMatchDoes)
{
    const sf::Event p = Event(sf::Event::KeyPressed, sf::Keyboard::P);
    const sf::Event space = Event(sf::Event::KeyPressed, sf::Keyboard::Space);
    const sf::Event escape = Event(sf::Event::KeyPressed, sf::Keyboard::Escape);
    const sf::Event lost = Event(sf::Event::LostFocus);
    const sf::Event gained = Event(sf::Event::GainedFocus);
    const std::vector<std::vector<sf::Event>> frames = {
        {},
        {p},
        {space},
        {escape},
        {p, space},
        {p, space, escape},
        {lost},
        {gained},
        {lost, gained},
        {gained, lost},
        {lost, p},
        {p, lost},
        {lost, gained, p},
        {Event(sf::Event::KeyPressed, sf::Keyboard::F)},
        {Event(sf::Event::KeyPressed, sf::Keyboard::A), Event(sf::Event::MouseLeft), Event(sf::Event::Resized)},
        {Event(sf::Event::Closed), Event(sf::Event::MouseEntered)},
    };
    for (const std::vector<sf::Event>& events : frames)
        for (const bool before : {false, true})
            for (const bool focus : {false, true}) {
                MatchEventState state;
                state.Paused = before;
                for (const sf::Event& event : events)
                    ApplyMatchEvent(event, state);
                SettleFocus(state, focus);
                std::vector<ReplayEvent> kept;
                for (const sf::Event& event : state.Handled)
                    kept.push_back(ToReplayEvent(event));
                EXPECT_EQ(PausedInFrame(before, kept), state.Paused)
                    << events.size() << " events, paused before: " << before << ", focus: " << focus;
            }
}

// A match killed before its end record leaves a recording whose play the
// replay folder counts from its frames: the same, to the millisecond, as
// the end record of the whole recording says (pauses by P and by a lost
// focus not counted).
TEST_F(MatchReplayTest, ACutRecordingsPlayIsCountedAsItsEndRecordSaysIt)
{
    const std::string path = PlayRecorded(ScriptedPlay());
    const WholeRecording recording = ReadWholeFile(path);
    ASSERT_TRUE(recording.End) << recording.Line;
    const std::string bytes = ReadBytes(path);
    const std::string cutPath = (State / "cut.replay").string();
    WriteBytes(cutPath, bytes.substr(0, bytes.size() - RecordFrameBytes - EndPayloadBytes));
    ASSERT_EQ(ReadWholeFile(cutPath).Outcome, ReplayOutcome::Cut);
    for (const std::string& file : {path, cutPath}) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const double seconds = RecordedPlaySeconds(descriptor, 1.0e9);
        ::close(descriptor);
        EXPECT_EQ(PlayMillisecondsOf(seconds), recording.End->PlayMilliseconds) << file;
    }
}

// A pause of 1.4 s recorded as one run of more than four billion frames,
// and a run while the match plays (which no recording holds): the check
// passes over the first whole and counts its frames in 64 bits, and finds
// the second at its frame, in both cases playing a handful of frames. (Each
// is tried first with a run of 100,000 frames, which a check that played
// them one by one would still finish.)
TEST_F(MatchReplayTest, RunsAreCheckedWholeHoweverLong)
{
    const WholeRecording recording = ReadWholeFile(PlayRecorded(ScriptedPlay()));
    ASSERT_EQ(recording.Outcome, ReplayOutcome::Whole) << recording.Line;
    const std::uint64_t most = 0xffffffffu - recording.Frames.size();
    const auto checked = [&](std::size_t after, std::uint64_t count, std::int64_t microseconds) {
        const std::vector<std::uint8_t> bytes = BytesWithRun(recording, after, count, microseconds);
        const std::string path = (State / "run.replay").string();
        WriteBytes(path, std::string(bytes.begin(), bytes.end()));
        return Check(path);
    };
    for (const std::uint64_t count : {std::uint64_t{100000}, most}) {
        const ReplayCheck check = checked(35, count, 1400000);
        EXPECT_TRUE(check.Same) << check.Difference;
        EXPECT_EQ(check.Outcome, "closed");
        EXPECT_EQ(check.Frames, recording.Frames.size() + count);
        ASSERT_LT(check.Played, recording.Frames.size() + 2) << "the run of " << count << " played frame by frame";
    }
    for (const std::uint64_t count : {std::uint64_t{100000}, most}) {
        const ReplayCheck check = checked(10, count, 0);
        EXPECT_FALSE(check.Same);
        EXPECT_EQ(check.Difference, "frame 11: a run of " + std::to_string(count) +
                                        " frames while the match plays (a recording runs only paused frames together)");
        ASSERT_LT(check.Played, 20u) << "the run of " << count << " played frame by frame";
    }
}

// The playback takes a run whole: a pause of 1.4 s of four billion frames
// is shown in a few dozen frames; a pause of an hour is shown no longer than
// the bound it is given (here 0.3 s: the test would wait an hour otherwise),
// and neither is a single paused frame of 10^38 s; a run while the match
// plays stops the playback at its frame, saying so.
TEST_F(MatchReplayTest, APlaybackTakesARunWhole)
{
    std::vector<Step> steps(60);
    for (Step& step : steps)
        step.Seconds = 0.005f;
    steps[10].Events = {Event(sf::Event::KeyPressed, sf::Keyboard::P)};
    steps[50].Events = {Event(sf::Event::KeyPressed, sf::Keyboard::P)};
    const WholeRecording recording = ReadWholeFile(PlayRecorded(steps));
    ASSERT_EQ(recording.Outcome, ReplayOutcome::Whole) << recording.Line;
    const std::uint64_t most = 0xffffffffu - recording.Frames.size();
    struct Case {
        const char* What;
        std::size_t After;
        std::int64_t Microseconds;
        double MostShown;
        std::uint64_t MostFrames;
        std::string Stopped;
    } cases[] = {
        // (A playback that played them one by one would still end.)
        {"a pause of 1.4 s of 100,000 frames", 20, 1400000, MostShownSeconds, 60 + 1 + 84, ""},
        {"a pause of 1.4 s", 20, 1400000, MostShownSeconds, 60 + 1 + 84, ""},
        {"a pause of an hour", 20, 3600000000, 0.3, 60 + 1 + 18, ""},
        {"a run in play", 5, 1000, MostShownSeconds, 6,
         "Replay stopped at frame 6: a run of " + std::to_string(most) +
             " frames while the match plays, which no recording holds"},
    };
    {
        WholeRecording stalled = recording;
        stalled.Frames[20].FrameSeconds = 3.0e38f;
        const std::string path = (State / "stalled.replay").string();
        std::ostringstream said;
        ASSERT_TRUE(WriteWhole(path, stalled, said));
        ReplayReader reader(path);
        ClearBullets();
        const PlaybackResult played = PlayBackMatch(reader, 0.3);
        EXPECT_EQ(played.Frames, recording.Frames.size());
        EXPECT_EQ(reader.Outcome(), ReplayOutcome::Whole) << reader.Line();
    }
    for (const Case& c : cases) {
        const std::uint64_t count = &c == &cases[0] ? 100000 : most;
        const std::vector<std::uint8_t> bytes = BytesWithRun(recording, c.After, count, c.Microseconds);
        ReplayReader reader(bytes.data(), bytes.size(), "run");
        ClearBullets();
        const PlaybackResult played = PlayBackMatch(reader, c.MostShown);
        EXPECT_EQ(played.Stopped, c.Stopped) << c.What;
        ASSERT_LE(played.Frames, c.MostFrames) << c.What;
        if (c.Stopped.empty()) {
            EXPECT_EQ(reader.Outcome(), ReplayOutcome::Whole) << c.What << ": " << reader.Line();
            EXPECT_EQ(reader.FramesRead(), recording.Frames.size() + count) << c.What;
        }
    }
}

namespace {

// A match of `frames` frames of 1/60 s simulated without a window and
// recorded into `path`, the places played by the people `humans(frame)`
// says (guests standing idle), P pressed in frames 100 and 200: frames 100 to
// 199 are paused.
void RecordWithPlaces(const std::string& path, int frames, const std::function<std::uint8_t(int)>& humans)
{
    ClearWorld();
    ASSERT_TRUE(LoadTestMap(CanyonRecipe));
    ClearBullets();
    Match match(CanyonRecipe.StartX, CanyonRecipe.StartZ);
    MatchRecorder recorder("canyon", CanyonRecipe.StartX, CanyonRecipe.StartZ, path);
    ASSERT_TRUE(recorder.Recording());
    int frame = 0;
    const MatchFramesResult result = SimulateMatchFrames(
        match,
        [&](FrameRead& read) {
            if (frame == frames)
                return -1.0f;
            read.Humans = humans(frame);
            if (frame == 100 || frame == 200)
                read.Events = {Event(sf::Event::KeyPressed, sf::Keyboard::P)};
            ++frame;
            SetInput(ReplayInput{0, 0, 400, 300}, *GameInput);
            return 1.0f / 60.0f;
        },
        {recorder.Sink()});
    recorder.Finish(result.Winner >= 0 ? result.Winner : ReplayClosed, match.Combatants);
}

}  // namespace

// --check-replay's line of a place names everyone who played it, and until
// when in play time (the pause not counted): a guest who left at 0:05 of
// play, a guest who came during the pause and left; a place that changed
// hands every frame lists its first changes and counts the rest. A place one
// kind played throughout keeps its short line.
TEST_F(MatchReplayTest, StatisticsNameEveryoneWhoPlayedAPlace)
{
    const std::string path = (State / "places.replay").string();
    // Place 1 a guest's until frame 400 (300 frames of play before it: 5 s),
    // place 2 a guest's from frame 130 (in the pause: 100 frames of play
    // before it) to frame 459 (359 frames of play before it), place 3 a
    // guest's in every even frame up to 18.
    RecordWithPlaces(path, 600, [](int frame) {
        return static_cast<std::uint8_t>(1u | (frame < 400 ? 2u : 0u) | (frame >= 130 && frame < 459 ? 4u : 0u) |
                                         (frame < 20 && frame % 2 == 0 ? 8u : 0u));
    });
    const ReplayCheck check = Check(path);
    ASSERT_TRUE(check.Same) << check.Difference;
    ASSERT_EQ(check.Statistics.size(), 4u);
    const std::string toggles = "Player 4: human until 0:00, then Bot3 until 0:00, then Player 4 until 0:00, then Bot3 "
                                "until 0:00, then Player 4 until 0:00, then Bot3 until 0:00, then Player 4 until 0:00, "
                                "then Bot3 until 0:00, then Player 4, then 11 more changes until 0:00, then Bot3; ";
    const std::string starts[] = {"Player: human, ", "Player 2: human until 0:05, then Bot1; ",
                                  "Bot2: bot until 0:01, then Player 3 until 0:05, then Bot2; ", toggles};
    for (std::size_t place = 0; place < 4; ++place) {
        const std::string& line = check.Statistics[place];
        EXPECT_EQ(line.rfind(starts[place], 0), 0u) << line;
        EXPECT_EQ(line.find(" blasts, ") != std::string::npos && line.find(" hits taken, health ") != std::string::npos,
                  true)
            << line;
    }
}
