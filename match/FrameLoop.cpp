#include "match/FrameLoop.h"

#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "match/MatchRecorder.h"
#include "platform/Camera.h"
#include "platform/GameRandom.h"
#include "platform/GameWindow.h"
#include "platform/ScreenRedraw.h"
#include "platform/SharedObjects.h"

namespace {

// Steps 2 to 6 of a frame that has a view: the picture of the current state
// with the line left by the previous frame, presented; or, for a paused
// match whose view stands still, only the wait for the display's next frame.
class FramePicture {
public:
    explicit FramePicture(FrameView& view) : View(view) {}

    // `quiet`: the frame changes nothing on its own (a paused frame without
    // events); it is still when the view has not moved since it was drawn.
    void Show(MatchCombatants& combatants, const sf::Text& banner, bool draw, bool quiet)
    {
        const bool still = quiet && SceneCamera == DrawnView;
        if (!draw || !Redraw.Due(!still)) {
            if (draw)
                WaitFrame();
            return;
        }
        if (!DrawMatchFrame(combatants, *View.Bloom, banner))
            return;
        if (View.Caption)
            DrawOverlay(*View.Caption);
        if (View.BeforePresent)
            View.BeforePresent();
        PresentFrame(View.Paced);
        DrawnView = SceneCamera;
    }

private:
    FrameView& View;
    ScreenRedraw Redraw;
    Camera DrawnView;
};

}  // namespace

MatchFramesResult PlayMatchFrames(MatchCombatants& combatants, FrameSource& source,
                                  const std::vector<FrameSink>& sinks, FrameView* view)
{
    MatchFramesResult result;
    MatchEventState events;
    // Every value the frame draws, for the sinks (a recording keeps them).
    std::vector<std::int32_t> randoms;
    RandomDrawn = [&randoms](int value) { randoms.push_back(static_cast<std::int32_t>(value)); };
    sf::Text banner = view ? MakeBannerText() : sf::Text();
    std::optional<FramePicture> picture;
    if (view)
        picture.emplace(*view);

    // Each frame, in this order:
    //  1. events and input, from the source; the match's rules on the events
    //     (P, Space and Escape flip the pause; a lost focus pauses);
    //  2-6. the picture of the current state with the line the previous
    //     frame left, presented (when there is a view and the source draws);
    //  7. the frame's duration, from the source;
    //  8. the camera follows or scrolls;
    //  9-12. unless paused, the combatants and bullets advance by that
    //     duration, the hits are resolved and the winner checked, leaving the
    //     next frame's line on the banner;
    //  13. the sinks are told; the loop goes on unless the match is won, a
    //     sink says stop or the source gives no further frame.
    for (;;) {
        FrameRead read;
        if (!source.Read(read)) {
            result.SourceEnded = true;
            break;
        }
        if (read.Hold) {
            if (picture)
                picture->Show(combatants, banner, read.Draw, read.Events.empty());
            continue;
        }
        combatants.TakeHands(read.Humans, read.Inputs);
        randoms.clear();
        events.FocusAway = false;
        events.Handled.clear();
        for (const sf::Event& event : read.Events)
            ApplyMatchEvent(event, events);
        SettleFocus(events, read.WindowHasFocus);

        if (picture)
            picture->Show(combatants, banner, read.Draw, events.Paused && events.Handled.empty());

        const float frameSeconds = source.Seconds();
        const bool playerThere = read.PlayerThere.value_or(events.Presence.PlayerThere());
        const bool over = AdvanceMatch(combatants, events.Paused, playerThere, frameSeconds, banner);

        const FrameDone done{result.Frames, read, frameSeconds, events, combatants, banner, over, randoms};
        ++result.Frames;
        bool goOn = !over;
        for (const FrameSink& sink : sinks)
            goOn = sink(done) && goOn;
        if (over)
            result.Winner = WinnerOnBanner(banner);
        if (!goOn)
            break;
    }
    RandomDrawn = nullptr;
    return result;
}

MatchFramesResult SimulateMatchFrames(MatchCombatants& combatants, const std::function<float(FrameRead&)>& next,
                                      const std::vector<FrameSink>& sinks)
{
    float seconds = 0.0f;
    FrameSource script{[&](FrameRead& read) {
                           seconds = next(read);
                           read.Inputs[0] = NoteInput(*GameInput);
                           return seconds >= 0.0f;
                       },
                       [&seconds] { return seconds; }};
    return PlayMatchFrames(combatants, script, sinks, nullptr);
}
