#include "match/MatchLoop.h"

#include "match/BloomEffect.h"
#include "match/Camera.h"
#include "match/FastWorldRenderer.h"
#include "match/FrameClock.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "match/WindowEvents.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "world/DerivedMaps.h"


MatchSeams MatchTestSeams;

namespace {

constexpr const char* BloomPath = "bloom.sfx";
constexpr float StartEyeX = 100.0f;  // the first frame looks at the origin from here
constexpr float StartEyeZ = 100.0f;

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

void ResetCamera()
{
    SceneCamera = Camera();
    SceneCamera.Eye = Vec3{StartEyeX, 0.0f, StartEyeZ};
}

// Steps 2 to 6 of a frame: the picture, bottom to top, then presenting.
// Nothing drawn after the window was closed would be seen, so a closed
// window skips them.
void DrawMatchFrame(MatchCombatants& combatants, BloomEffect& bloom, const sf::Text& banner)
{
    if (!MainWindowOpen())
        return;
    MainWindow->setActive(true);
    ClearScene();
    // The picture of DrawWorld, from geometry kept between frames.
    DrawWorldFast();
    combatants.Draw();
    bloom.Draw();
    DrawOverlay(banner);
    if (MatchTestSeams.BeforePresent)
        MatchTestSeams.BeforePresent();
    PresentFrame();
}

}  // namespace

void HandleMatchEvent(const sf::Event& event, MatchEventState& state)
{
    HandleWindowEvent(event);
    if (event.type == sf::Event::KeyPressed &&
        (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space ||
         event.key.code == sf::Keyboard::Escape))
        state.Paused = !state.Paused;
    if (event.type == sf::Event::LostFocus)
        state.FocusAway = true;
    if (event.type == sf::Event::GainedFocus)
        state.FocusAway = false;
}

void HandleMatchEvents(MatchEventState& state)
{
    state.FocusAway = false;
    sf::Event event;
    while (PollMatchEvent(event))
        HandleMatchEvent(event, state);
    // Another window took the keyboard (a notification, a switch to another
    // program): the player is not looking, so the match waits for them. A
    // loss that the same frame's events take back is none (re-creating the
    // window with F loses and regains the focus at once), and neither is one
    // while the window keeps the keyboard (a window manager's grab of it
    // during a click).
    if (state.FocusAway && !WindowHasFocus())
        state.Paused = true;
}

void RunMatch(float startX, float startZ)
{
    // Set-up. The combatants come first and go last; the banner and the
    // effect are destroyed before them (locals end in reverse order).
    MatchCombatants combatants(startX, startZ);
    UpdateExposure();
    UpdateShadows();
    BloomEffect bloom(BloomPath);
    ResetCamera();
    FrameClock clock;
    sf::Text banner = MakeBannerText();
    bool paused = false;
    if (MatchTestSeams.AfterSetUp)
        MatchTestSeams.AfterSetUp(combatants);

    // Each frame: events; the picture of the current state with the line
    // left by the previous frame; the frame's duration; the camera; then,
    // unless paused, the combatants, the hits and the winner checks, which
    // advance by that duration.
    bool over = false;
    for (int frame = 0; MainWindowOpen() && !over; ++frame) {
        MatchEventState events{paused};
        HandleMatchEvents(events);
        paused = events.Paused;

        DrawMatchFrame(combatants, bloom, banner);

        // Reset in paused frames too, so resuming advances by one frame only.
        const float frameSeconds = clock.Restart();
        UpdateCamera(SceneCamera, frameSeconds);
        banner.setString(PausedLine);
        if (!paused) {
            combatants.Update(frameSeconds);
            banner.setString("");
            over = combatants.CheckWinner(frameSeconds, banner);
        }

        if (MatchTestSeams.AfterFrame) {
            const MatchFrameReport report{frame, paused, frameSeconds, banner.getString().toAnsiString()};
            if (!MatchTestSeams.AfterFrame(report))
                over = true;
        }
    }
}
