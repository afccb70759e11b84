#include "match/MatchLoop.h"

#include "match/BloomEffect.h"
#include "match/Camera.h"
#include "match/FrameClock.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "match/MatchRecorder.h"
#include "match/WindowEvents.h"
#include "platform/GameWindow.h"
#include "platform/ScreenRedraw.h"
#include "platform/SharedObjects.h"
#include "world/DerivedMaps.h"

MatchSeams MatchTestSeams;

namespace {

bool PollMatchEvent(sf::Event& event)
{
    if (MatchTestSeams.PollEvent)
        return MatchTestSeams.PollEvent(event);
    return PollWindowEvent(event);
}

bool WindowHasFocus()
{
    if (MatchTestSeams.HasFocus)
        return MatchTestSeams.HasFocus();
    return MainWindowOpen() && MainWindow->hasFocus();
}

}  // namespace

void HandleMatchEvents(MatchEventState& state)
{
    state.FocusAway = false;
    state.Handled.clear();
    sf::Event event;
    while (PollMatchEvent(event)) {
        HandleWindowEvent(event);
        ApplyMatchEvent(event, state);
    }
    // Another window took the keyboard (a notification, a switch to another
    // program): the player is not looking, so the match waits for them. A
    // loss that the same frame's events take back is none (re-creating the
    // window with F loses and regains the focus at once).
    SettleFocus(state, WindowHasFocus());
}

void RunMatch(float startX, float startZ, const std::string& recordAs)
{
    // Set-up. The combatants come first and go last; the banner and the
    // effect are destroyed before them (locals end in reverse order).
    MatchCombatants combatants(startX, startZ);
    UpdateExposure();
    UpdateShadows();
    BloomEffect bloom(MatchEffectFile);
    ResetMatchCamera();
    sf::Text banner = MakeBannerText();
    MatchEventState events;
    if (MatchTestSeams.AfterSetUp)
        MatchTestSeams.AfterSetUp(combatants);
    // The start is recorded before the clock starts, so that writing it does
    // not lengthen the first frame.
    MatchRecorder recorder(recordAs, startX, startZ);
    FrameClock clock;
    // A paused match whose view stands still is a still picture: it is not
    // drawn again until something changes (ScreenRedraw), so that a paused
    // game idles.
    ScreenRedraw stillRedraw;
    Camera drawnView;

    // Each frame: events; the picture of the current state with the line
    // left by the previous frame; the frame's duration; the camera; then,
    // unless paused, the combatants, the hits and the winner checks, which
    // advance by that duration. The recording keeps what the frame read.
    bool won = false;
    bool over = false;
    for (int frame = 0; MainWindowOpen() && !over; ++frame) {
        recorder.BeginFrame();
        HandleMatchEvents(events);
        recorder.NoteEvents(events.Handled);
        recorder.NoteInput(*GameInput);

        const bool still = events.Paused && events.Handled.empty() && SceneCamera == drawnView;
        if (!stillRedraw.Due(!still)) {
            WaitFrame();
        } else if (DrawMatchFrame(combatants, bloom, banner)) {
            if (MatchTestSeams.BeforePresent)
                MatchTestSeams.BeforePresent();
            PresentFrame();
            drawnView = SceneCamera;
        }

        // Reset in paused frames too, so resuming advances by one frame only.
        const float frameSeconds = clock.Restart();
        won = AdvanceMatch(combatants, events.Paused, events.Presence.PlayerThere(), frameSeconds, banner);
        over = won;
        recorder.EndFrame(frameSeconds, combatants);

        if (MatchTestSeams.AfterFrame) {
            const MatchFrameReport report{frame, events.Paused, frameSeconds, banner.getString().toAnsiString()};
            if (!MatchTestSeams.AfterFrame(report))
                over = true;
        }
    }
    recorder.Finish(won ? WinnerOnBanner(banner) : -1);
}
