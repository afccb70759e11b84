#include "match/MatchReplay.h"

#include "combat/Bullet.h"
#include "combat/Player.h"
#include "match/BloomEffect.h"
#include "match/Camera.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "match/MatchFrame.h"
#include "match/MatchRecorder.h"
#include "match/WindowEvents.h"
#include "platform/GameRandom.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"
#include "world/DerivedMaps.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The recorded start put back: the world, the bullets, the camera. The
// combatants are made by the caller from the start point, as a match makes
// them, and the derived maps computed after them.
void RestoreStart(const ReplayRecording& recording)
{
    RestoreWorldStart(recording.Start);
    const ReplayCamera& c = recording.Start.Camera;
    SceneCamera.Eye = Vec3{c.EyeX, c.EyeY, c.EyeZ};
    SceneCamera.Centre = Vec3{c.CentreX, c.CentreY, c.CentreZ};
    SceneCamera.Up = Vec3{c.UpX, c.UpY, c.UpZ};
    SceneCamera.FocusX = c.FocusX;
    SceneCamera.FocusZ = c.FocusZ;
}

// While alive: rand() gives the frame's recorded values, in order, and the
// level is not saved by F1 (a replay writes nothing); counts what was drawn.
class RecordedDraws {
public:
    RecordedDraws()
    {
        RandomSource = [this] { return Next(); };
        PlayerSavesLevel = false;
    }
    ~RecordedDraws()
    {
        RandomSource = nullptr;
        PlayerSavesLevel = true;
    }
    RecordedDraws(const RecordedDraws&) = delete;
    RecordedDraws& operator=(const RecordedDraws&) = delete;

    void Use(const ReplayFrame& frame)
    {
        Values = &frame.Randoms;
        Drawn = 0;
    }
    std::size_t Count() const { return Drawn; }

private:
    int Next()
    {
        const std::size_t at = Drawn++;
        return Values && at < Values->size() ? static_cast<int>((*Values)[at]) : 0;
    }

    const std::vector<std::int32_t>* Values = nullptr;
    std::size_t Drawn = 0;
};

// The recorded frame's events by the match's rules alone, into the state
// the frames before left: what they did to the window (a close, F) was the
// recording window's; the playback has its own. A loss of focus that the
// frame kept was one the window did not take back.
void ApplyRecordedEvents(const ReplayFrame& frame, MatchEventState& state)
{
    state.FocusAway = false;
    state.Handled.clear();
    for (const ReplayEvent& event : frame.Events)
        ApplyMatchEvent(ToWindowEvent(event), state);
    SettleFocus(state, false);
}

std::string Outcome(int winner)
{
    if (winner == 0)
        return "Player Wins";
    if (winner >= 1 && winner <= 3)
        return "Bot" + std::to_string(winner) + " Wins";
    return "cut short";
}

std::string Describe(const MatchCombatants& c)
{
    char text[512];
    auto one = [](const char* name, float x, float y, float z, float health) {
        char part[128];
        std::snprintf(part, sizeof part, "%s at (%.3f, %.3f, %.3f) health %g", name, static_cast<double>(x),
                      static_cast<double>(y), static_cast<double>(z), static_cast<double>(health));
        return std::string(part);
    };
    std::snprintf(text, sizeof text, "%s; %s; %s; %s; win timer %g",
                  one("player", c.ThePlayer.PosX, c.ThePlayer.PosY, c.ThePlayer.PosZ, c.ThePlayer.Health).c_str(),
                  one("bot 1", c.Bot1.PosX, c.Bot1.PosY, c.Bot1.PosZ, c.Bot1.Health).c_str(),
                  one("bot 2", c.Bot2.PosX, c.Bot2.PosY, c.Bot2.PosZ, c.Bot2.Health).c_str(),
                  one("bot 3", c.Bot3.PosX, c.Bot3.PosY, c.Bot3.PosZ, c.Bot3.Health).c_str(),
                  static_cast<double>(c.WinTimer));
    return text;
}

// What differs after frame `index`, or "" when it is the same.
std::string FrameDifference(const ReplayFrame& frame, const MatchCombatants& c, std::size_t drawn)
{
    std::string differs;
    auto add = [&differs](const std::string& what) { differs += (differs.empty() ? "" : "; ") + what; };
    if (drawn != frame.Randoms.size())
        add("the match drew " + std::to_string(drawn) + " values of rand(), the recording " +
            std::to_string(frame.Randoms.size()));
    const std::uint64_t digest = FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
    if (FrameCombatPart(digest) != FrameCombatPart(frame.StateDigest))
        add("the combatants differ (replayed: " + Describe(c) + ")");
    if (FrameBulletsPart(digest) != FrameBulletsPart(frame.StateDigest))
        add("the bullets differ (replayed: " + std::to_string(BulletList.size()) + " in flight)");
    if (frame.WorldDigest && *frame.WorldDigest != WorldDigest())
        add("the world differs");
    return differs;
}

}  // namespace

ReplayCheck CheckRecordedMatch(const ReplayRecording& recording)
{
    ReplayCheck check;
    RestoreStart(recording);
    MatchCombatants combatants(recording.Header.StartX, recording.Header.StartZ);
    UpdateExposure();
    UpdateShadows();
    RestoreStart(recording);  // the camera, as the match set it up
    sf::Text banner;
    RecordedDraws draws;
    MatchEventState events;
    bool won = false;
    for (const ReplayFrame& frame : recording.Frames) {
        if (won) {
            check.Same = false;
            check.Difference = "frame " + std::to_string(check.Frames) + ": the match ended after frame " +
                               std::to_string(check.Frames - 1) + ", the recording goes on to frame " +
                               std::to_string(recording.Frames.size() - 1);
            return check;
        }
        ApplyRecordedEvents(frame, events);
        SetFrameInput(frame, *GameInput);
        draws.Use(frame);
        won = AdvanceMatch(combatants, events.Paused, events.Presence.PlayerThere(), frame.FrameSeconds, banner);
        const std::string differs = FrameDifference(frame, combatants, draws.Count());
        if (!differs.empty()) {
            check.Same = false;
            check.Difference = "frame " + std::to_string(check.Frames) + ": " + differs;
            return check;
        }
        ++check.Frames;
    }
    const int winner = won ? WinnerOnBanner(banner) : -1;
    check.Outcome = Outcome(recording.End ? recording.End->Winner : winner);
    if (!recording.End)
        return check;
    if (recording.End->Winner != winner) {
        check.Same = false;
        check.Difference = "the end: the recording's match ended \"" + Outcome(recording.End->Winner) +
                           "\", the replayed one \"" + Outcome(winner) + "\"";
    } else if (recording.End->WorldDigest != WorldDigest()) {
        check.Same = false;
        check.Difference = "the end: the world differs";
    }
    return check;
}

void PlayBackMatch(const ReplayRecording& recording)
{
    RestoreStart(recording);
    MatchCombatants combatants(recording.Header.StartX, recording.Header.StartZ);
    UpdateExposure();
    UpdateShadows();
    BloomEffect bloom(MatchEffectFile);
    RestoreStart(recording);
    sf::Text banner = MakeBannerText();
    RecordedDraws draws;
    MatchEventState events;     // the recorded match's pause and presence
    bool viewerPaused = false;  // the viewer's, with P or Space
    // Each frame is shown for its recorded duration, measured from the
    // playback's start, so that the whole takes the time the match took.
    using Clock = std::chrono::steady_clock;
    Clock::time_point due = Clock::now();
    std::size_t next = 0;
    while (MainWindowOpen() && next < recording.Frames.size()) {
        sf::Event event;
        while (PollWindowEvent(event)) {
            HandleWindowEvent(event);
            if (event.type == sf::Event::KeyPressed &&
                (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space))
                viewerPaused = !viewerPaused;
        }
        const ReplayFrame& frame = recording.Frames[next];
        if (viewerPaused) {
            if (DrawMatchFrame(combatants, bloom, banner))
                PresentFrame();
            due = Clock::now();
            continue;
        }
        ApplyRecordedEvents(frame, events);
        SetFrameInput(frame, *GameInput);
        if (DrawMatchFrame(combatants, bloom, banner))
            PresentFrame(false);
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame.FrameSeconds));
        std::this_thread::sleep_until(due);
        draws.Use(frame);
        AdvanceMatch(combatants, events.Paused, events.Presence.PlayerThere(), frame.FrameSeconds, banner);
        ++next;
    }
}
