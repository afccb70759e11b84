#include "match/MatchLoop.h"

#include "match/BloomEffect.h"
#include "match/FrameClock.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchRecorder.h"
#include "match/WindowEvents.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

MatchSeams MatchTestSeams;

bool PollMatchEvent(sf::Event& event)
{
    if (MatchTestSeams.PollEvent)
        return MatchTestSeams.PollEvent(event);
    return PollWindowEvent(event);
}

int DrainMatchEvents(std::vector<sf::Event>& taken)
{
    int presses = 0;
    sf::Event event;
    while (PollMatchEvent(event)) {
        HandleWindowEvent(event);
        taken.push_back(event);
        presses += event.type == sf::Event::KeyPressed &&
                   (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space);
    }
    return presses;
}

bool MatchWindowHasFocus()
{
    if (MatchTestSeams.HasFocus)
        return MatchTestSeams.HasFocus();
    return MainWindowOpen() && MainWindow->hasFocus();
}

namespace {

// The live window and its clock as a frame source: the window's events
// (every screen's rules applied here, the match's by the loop), the input
// that polling them leaves in GameInput, and the measured duration.
class LiveFrames {
public:
    FrameSource Source()
    {
        return FrameSource{[this](FrameRead& read) { return Read(read); }, [this] { return Clock.Restart(); }};
    }

private:
    bool Read(FrameRead& read)
    {
        if (!MainWindowOpen())
            return false;
        DrainMatchEvents(read.Events);
        read.WindowHasFocus = MatchWindowHasFocus();
        read.Inputs[0] = NoteInput(*GameInput);
        return true;
    }

    FrameClock Clock;
};

}  // namespace

std::vector<FrameSink> MatchTestSinks(const Match* played)
{
    std::vector<FrameSink> sinks;
    if (played && MatchTestSeams.Played)
        sinks.push_back([played](const FrameDone&) {
            MatchTestSeams.Played(*played);
            return true;
        });
    if (MatchTestSeams.AfterFrame)
        sinks.push_back([](const FrameDone& done) {
            return MatchTestSeams.AfterFrame(
                MatchFrameReport{done.Frame, done.Events.Paused, done.FrameSeconds, done.Line});
        });
    return sinks;
}

void RunMatch(float startX, float startZ, const std::string& recordAs)
{
    // Set-up. The match (its combatants) comes first and goes last; the
    // effect is destroyed before it (locals end in reverse order).
    Match match(startX, startZ);
    BloomEffect bloom(MatchEffectFile);
    if (MatchTestSeams.AfterSetUp)
        MatchTestSeams.AfterSetUp(match.Combatants);
    // The start is recorded before the clock starts, so that doing so does
    // not lengthen the first frame.
    MatchRecorder recorder(recordAs, startX, startZ);
    LiveFrames live;
    FrameSource source = live.Source();
    FrameView view{&bloom, true, nullptr, MatchTestSeams.BeforePresent};
    std::vector<FrameSink> sinks{recorder.Sink()};
    for (FrameSink& sink : MatchTestSinks(&match))
        sinks.push_back(std::move(sink));
    PlayMatchFrames(match, source, sinks, &view);
    recorder.Finish(MatchEnding(match), match.Combatants);
}
