#include "match/MatchLoop.h"

#include "match/BloomEffect.h"
#include "match/FrameClock.h"
#include "match/FrameLoop.h"
#include "match/MatchCombatants.h"
#include "match/MatchRecorder.h"
#include "match/WindowEvents.h"
#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "world/DerivedMaps.h"

MatchSeams MatchTestSeams;

bool PollMatchEvent(sf::Event& event)
{
    if (MatchTestSeams.PollEvent)
        return MatchTestSeams.PollEvent(event);
    return PollWindowEvent(event);
}

namespace {


bool WindowHasFocus()
{
    if (MatchTestSeams.HasFocus)
        return MatchTestSeams.HasFocus();
    return MainWindowOpen() && MainWindow->hasFocus();
}

}  // namespace

namespace {

// The live window and its clock as a frame source: the window's events
// (every screen's rules applied here, the match's by the loop), the input
// that polling them leaves in GameInput, and the measured duration.
class LiveFrames {
public:
    explicit LiveFrames(const LiveMatchGuests* guests) : Guests(guests) {}

    FrameSource Source()
    {
        return FrameSource{[this](FrameRead& read) { return Read(read); }, [this] { return Clock.Restart(); }};
    }

private:
    bool Read(FrameRead& read)
    {
        if (!MainWindowOpen())
            return false;
        sf::Event event;
        while (PollMatchEvent(event)) {
            HandleWindowEvent(event);
            read.Events.push_back(event);
        }
        read.WindowHasFocus = WindowHasFocus();
        read.Inputs[0] = NoteInput(*GameInput);
        if (Guests && Guests->TakeInput)
            Guests->TakeInput(read);
        return true;
    }

    const LiveMatchGuests* Guests = nullptr;
    FrameClock Clock;
};

void PlayLiveMatch(float startX, float startZ, const std::string& recordAs, const LiveMatchGuests* guests)
{
    // Set-up. The combatants come first and go last; the effect is destroyed
    // before them (locals end in reverse order).
    MatchCombatants combatants(startX, startZ);
    UpdateExposure();
    UpdateShadows();
    BloomEffect bloom(MatchEffectFile);
    ResetMatchCamera();
    if (MatchTestSeams.AfterSetUp)
        MatchTestSeams.AfterSetUp(combatants);
    // The start is recorded (and sent) before the clock starts, so that doing
    // so does not lengthen the first frame.
    MatchRecorder recorder(recordAs, startX, startZ);
    if (guests && guests->AtStart)
        guests->AtStart(combatants);
    LiveFrames live(guests);
    FrameSource source = live.Source();
    FrameView view{&bloom, true, nullptr, MatchTestSeams.BeforePresent};
    std::vector<FrameSink> sinks{recorder.Sink()};
    if (guests && guests->Send)
        sinks.push_back(guests->Send);
    if (MatchTestSeams.AfterFrame)
        sinks.push_back([](const FrameDone& done) {
            return MatchTestSeams.AfterFrame(MatchFrameReport{done.Frame, done.Events.Paused, done.FrameSeconds,
                                                              done.Banner.getString().toAnsiString()});
        });
    const MatchFramesResult result = PlayMatchFrames(combatants, source, sinks, &view);
    const int ending = result.Winner >= 0 ? result.Winner : ReplayClosed;
    recorder.Finish(ending, combatants);
    if (guests && guests->AtEnd)
        guests->AtEnd(ending, combatants);
}

}  // namespace

void RunMatch(float startX, float startZ, const std::string& recordAs)
{
    PlayLiveMatch(startX, startZ, recordAs, nullptr);
}

void RunMatch(float startX, float startZ, const std::string& recordAs, const LiveMatchGuests& guests)
{
    PlayLiveMatch(startX, startZ, recordAs, &guests);
}
