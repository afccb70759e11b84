#include "match/MatchReplay.h"

#include "combat/Bullet.h"
#include "combat/Figure.h"
#include "combat/Player.h"
#include "match/BloomEffect.h"
#include "match/FrameLoop.h"
#include "match/MatchCombatants.h"
#include "match/MatchRecorder.h"
#include "match/WindowEvents.h"
#include "platform/Camera.h"
#include "platform/GameRandom.h"
#include "platform/GameWindow.h"
#include "platform/HudText.h"
#include "platform/SharedObjects.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"
#include "world/DerivedMaps.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// A playback says that it is one in the picture's bottom-right corner, out of
// the way of the status lines and the banner.
constexpr const char* ReplayCaption = "Replay";
constexpr unsigned ReplayCaptionSize = 18;
constexpr float ReplayCaptionX = 724.0f;
constexpr float ReplayCaptionY = 572.0f;

// The recorded start put back: the world, the bullets, the camera.
void RestoreStart(const ReplayOpening& opening)
{
    RestoreWorldStart(opening.Start);
    const ReplayCamera& c = opening.Start.Camera;
    SceneCamera.Eye = Vec3{c.EyeX, c.EyeY, c.EyeZ};
    SceneCamera.Centre = Vec3{c.CentreX, c.CentreY, c.CentreZ};
    SceneCamera.Up = Vec3{c.UpX, c.UpY, c.UpZ};
    SceneCamera.FocusX = c.FocusX;
    SceneCamera.FocusZ = c.FocusZ;
}

// The recording's frames as a frame source. While alive, rand() gives the
// current frame's recorded values in order (0 past them, which the check
// finds as a different count), and F1 saves nothing (a replay writes
// nothing).
class RecordedFrames {
public:
    explicit RecordedFrames(ReplayReader& reader) : Reader(reader)
    {
        RandomSource = [this] { return NextRandom(); };
        PlayerSavesLevel = false;
    }
    ~RecordedFrames()
    {
        RandomSource = nullptr;
        PlayerSavesLevel = true;
    }
    RecordedFrames(const RecordedFrames&) = delete;
    RecordedFrames& operator=(const RecordedFrames&) = delete;

    // The next recorded frame into `read` and GameInput.
    bool Read(FrameRead& read)
    {
        if (!Reader.Next(Current))
            return false;
        for (const ReplayEvent& event : Current.Events)
            read.Events.push_back(ToWindowEvent(event));
        read.Humans = Current.Humans;
        read.Inputs = Current.Inputs;
        SetInput(Current.Inputs[0], *GameInput);
        Drawn = 0;
        return true;
    }
    float Seconds() const { return Current.FrameSeconds; }
    const ReplayFrame& Frame() const { return Current; }
    std::size_t RandomsDrawn() const { return Drawn; }

private:
    int NextRandom()
    {
        const std::size_t at = Drawn++;
        return at < Current.Randoms.size() ? static_cast<int>(Current.Randoms[at]) : 0;
    }

    ReplayReader& Reader;
    ReplayFrame Current;
    std::size_t Drawn = 0;
};

// The combatants and the bullets set up as the recorded match set them up.
void SetUpRecordedMatch(const ReplayOpening& opening, std::optional<MatchCombatants>& combatants)
{
    RestoreStart(opening);
    combatants.emplace(opening.Header.StartX, opening.Header.StartZ);
    UpdateExposure();
    UpdateShadows();
    RestoreStart(opening);  // the camera, as the match set it up
}

std::string Describe(const MatchCombatants& c)
{
    auto one = [](const char* name, float x, float y, float z, float health) {
        char part[128];
        std::snprintf(part, sizeof part, "%s at (%.3f, %.3f, %.3f) health %g", name, static_cast<double>(x),
                      static_cast<double>(y), static_cast<double>(z), static_cast<double>(health));
        return std::string(part);
    };
    return one("player", c.ThePlayer.PosX, c.ThePlayer.PosY, c.ThePlayer.PosZ, c.ThePlayer.Health) + "; " +
           one("bot 1", c.Bot1.PosX, c.Bot1.PosY, c.Bot1.PosZ, c.Bot1.Health) + "; " +
           one("bot 2", c.Bot2.PosX, c.Bot2.PosY, c.Bot2.PosZ, c.Bot2.Health) + "; " +
           one("bot 3", c.Bot3.PosX, c.Bot3.PosY, c.Bot3.PosZ, c.Bot3.Health) + "; win timer " +
           std::to_string(c.WinTimer);
}

// What differs between the replayed state and a recorded digest, or "".
std::string StateDifference(std::uint64_t recorded, const MatchCombatants& c)
{
    std::string differs;
    const std::uint64_t digest = FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
    if (FrameCombatPart(digest) != FrameCombatPart(recorded))
        differs = "the combatants differ (replayed: " + Describe(c) + ")";
    if (FrameBulletsPart(digest) != FrameBulletsPart(recorded))
        differs += (differs.empty() ? "" : "; ") + std::string("the bullets differ (replayed: ") +
                   std::to_string(BulletList.size()) + " in flight)";
    return differs;
}

// The state digests the recording kept, as the check follows them: the last
// one and the seconds of play since.
struct KeptDigests {
    std::optional<std::uint64_t> State;
    double PlaySince = 0.0;
};

// What differs after a replayed frame, or "" when it is the same. A frame
// without a state digest is held to what its absence says (KeepsStateDigest):
// the state the last digest kept, unless too little play had passed.
std::string FrameDifference(const RecordedFrames& frames, const FrameDone& done, KeptDigests& kept)
{
    const ReplayFrame& frame = frames.Frame();
    const MatchCombatants& c = done.Combatants;
    std::string differs;
    auto add = [&differs](const std::string& what) { differs += (differs.empty() ? "" : "; ") + what; };
    if (frames.RandomsDrawn() != frame.Randoms.size())
        add("the match drew " + std::to_string(frames.RandomsDrawn()) + " values of rand(), the recording " +
            std::to_string(frame.Randoms.size()));
    const bool paused = done.Events.Paused;
    if (!paused)
        kept.PlaySince += static_cast<double>(done.FrameSeconds);
    if (frame.StateDigest) {
        add(StateDifference(*frame.StateDigest, c));
        kept.State = frame.StateDigest;
        kept.PlaySince = 0.0;
    } else if (KeepsStateDigest(kept.State, FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer), paused,
                                kept.PlaySince)) {
        add(kept.State ? StateDifference(*kept.State, c) : std::string("no state digest kept in the first frame"));
    }
    if (frame.WorldDigest && *frame.WorldDigest != WorldDigest())
        add("the world differs");
    if (!differs.empty() && differs.front() == ';')
        differs.erase(0, 2);
    return differs;
}

// The recording's end against the replayed match's: its winner, its play
// (paused frames not counted), its state.
std::string EndDifference(const ReplayEnd& end, int winner, double playSeconds, const MatchCombatants& c)
{
    const bool recordedWin = end.Ending >= 0;
    if (recordedWin != (winner >= 0) || (recordedWin && end.Ending != winner))
        return "the end: the recording's match ended \"" + ReplayEndingName(end.Ending) + "\", the replayed one " +
               (winner >= 0 ? "\"" + ReplayEndingName(winner) + "\"" : std::string("goes on"));
    if (end.PlayMilliseconds != PlayMillisecondsOf(playSeconds))
        return "the end: the recording's match lasted " + std::to_string(end.PlayMilliseconds) +
               " ms of play, the replayed one " + std::to_string(PlayMillisecondsOf(playSeconds));
    const std::string state = StateDifference(end.StateDigest, c);
    if (!state.empty())
        return "the end: " + state;
    if (end.WorldDigest != WorldDigest())
        return "the end: the world differs";
    return {};
}

template <class Combatant>
std::string StatisticsLine(const std::string& name, bool human, const Combatant& c)
{
    return name + ": " + (human ? "human" : "bot") + ", " + std::to_string(c.Shots) + " shots, " +
           std::to_string(c.Blasts) + " blasts, " + std::to_string(c.HitsTaken) + " hits taken, health " +
           HealthText(c.Health);
}

std::vector<std::string> Statistics(const MatchCombatants& c)
{
    std::vector<std::string> lines{StatisticsLine("Player", true, c.ThePlayer)};
    for (int place = 1; place < ReplaySeats; ++place)
        lines.push_back(StatisticsLine(PlaceName(c, place), (c.Humans & (1u << place)) != 0, c.PlaceBot(place)));
    return lines;
}

}  // namespace

ReplayCheck CheckRecordedMatch(ReplayReader& reader, bool everyFrame)
{
    ReplayCheck check;
    std::optional<MatchCombatants> combatants;
    SetUpRecordedMatch(reader.Opening(), combatants);
    RecordedFrames frames(reader);
    FrameSource source{[&frames](FrameRead& read) { return frames.Read(read); },
                       [&frames] { return frames.Seconds(); }};
    double playSeconds = 0.0;
    KeptDigests kept;
    // Frames of a run passed over: a paused match with nothing read is the
    // same in each of them (only its view would scroll), so the check need
    // not play them one by one.
    std::uint64_t skipped = 0;
    const FrameSink compare = [&](const FrameDone& done) {
        if (!done.Events.Paused)
            playSeconds += static_cast<double>(done.FrameSeconds);
        const std::string differs = FrameDifference(frames, done, kept);
        if (differs.empty()) {
            if (!everyFrame && done.Events.Paused && done.Events.Handled.empty())
                skipped += reader.SkipRun().Frames;
            return true;
        }
        check.Same = false;
        check.Difference = "frame " + std::to_string(static_cast<std::uint64_t>(done.Frame) + skipped) + ": " + differs;
        return false;
    };
    const MatchFramesResult result = PlayMatchFrames(*combatants, source, {compare}, nullptr);
    const std::uint64_t played = static_cast<std::uint64_t>(result.Frames) + skipped;
    check.Frames = played;
    check.Played = static_cast<std::uint64_t>(result.Frames);
    check.Statistics = Statistics(*combatants);
    if (!check.Same)
        return check;
    if (!result.SourceEnded) {
        // Won while the recording has frames left.
        ReplayFrame more;
        if (reader.Next(more)) {
            check.Same = false;
            check.Difference = "frame " + std::to_string(played) + ": the match ended after frame " +
                               std::to_string(played - 1) + ", the recording goes on";
            return check;
        }
    }
    if (reader.Outcome() == ReplayOutcome::Cut) {
        check.Outcome = "cut at frame " + std::to_string(played);
        return check;
    }
    if (reader.Outcome() != ReplayOutcome::Whole || !reader.End()) {
        check.Same = false;
        check.Difference = reader.Line();
        return check;
    }
    check.Outcome = ReplayEndingName(reader.End()->Ending, combatants->Humans);
    check.Difference = EndDifference(*reader.End(), result.Winner, playSeconds, *combatants);
    check.Same = check.Difference.empty();
    return check;
}

namespace {

// The playback's own window and time around the recorded frames: the
// viewer's events (every screen's rules, and P or Space to hold), each frame
// due at the sum of the recorded durations before it, frames stepped without
// drawing while behind, the window answered while a long frame is waited out.
class Playback {
public:
    explicit Playback(RecordedFrames& frames) : Frames(frames), Due(Clock::now()) {}

    bool Read(FrameRead& read)
    {
        TakeWindowEvents(read.Events);
        if (!MainWindowOpen())
            return false;
        if (Held) {
            read.Hold = true;
            Due = Clock::now();
            return true;
        }
        read.Events.clear();
        if (!Frames.Read(read))
            return false;
        // Behind by more than a frame: step without drawing, but show a
        // picture at least a few times a second.
        const Clock::time_point now = Clock::now();
        const bool behind = now > Due + CatchUpSlack;
        read.Draw = !behind || now - LastDrawn > MostBetweenPictures;
        if (read.Draw)
            LastDrawn = now;
        return true;
    }

    float Seconds()
    {
        const float seconds = Frames.Seconds();
        Due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        // Waited out in slices, so that the window answers throughout.
        while (MainWindowOpen() && !Held && Clock::now() < Due) {
            std::this_thread::sleep_until(std::min(Due, Clock::now() + WaitSlice));
            std::vector<sf::Event> taken;
            TakeWindowEvents(taken);
        }
        return seconds;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration CatchUpSlack = std::chrono::milliseconds(50);
    static constexpr Clock::duration MostBetweenPictures = std::chrono::milliseconds(250);
    static constexpr Clock::duration WaitSlice = std::chrono::milliseconds(10);

    void TakeWindowEvents(std::vector<sf::Event>& taken)
    {
        sf::Event event;
        while (PollWindowEvent(event)) {
            HandleWindowEvent(event);
            taken.push_back(event);
            if (event.type == sf::Event::KeyPressed &&
                (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space))
                Held = !Held;
        }
        // The recorded input, not the viewer's, is what the match reads.
        SetInput(Frames.Frame().Inputs[0], *GameInput);
    }

    RecordedFrames& Frames;
    Clock::time_point Due;
    Clock::time_point LastDrawn{};
    bool Held = false;
};

}  // namespace

void PlayBackMatch(ReplayReader& reader)
{
    std::optional<MatchCombatants> combatants;
    SetUpRecordedMatch(reader.Opening(), combatants);
    BloomEffect bloom(MatchEffectFile);
    RecordedFrames frames(reader);
    Playback playback(frames);
    FrameSource source{[&playback](FrameRead& read) { return playback.Read(read); },
                       [&playback] { return playback.Seconds(); }};
    const sf::Text caption = MakeHudText(ReplayCaption, ReplayCaptionSize, ReplayCaptionX, ReplayCaptionY);
    FrameView view{&bloom, false, &caption, nullptr};
    PlayMatchFrames(*combatants, source, {}, &view);
}
