/*
 * Applies the match's pause and focus rules to a frame's events, keeps the kinds of event a
 * recording needs, resets the match camera and draws a frame's layers. PressPause and PauseAway
 * are the only functions here that change Paused, PausedBy and AwayPause. Place 0's events go
 * through ApplyMatchEvent, then SettleFocus, then other screens' events through ApplyPlaceEvent,
 * and PlaceToggled makes presses from several screens in one frame count once.
 */
#include "match/MatchFrame.h"

#include "match/BloomEffect.h"
#include "match/FastWorldRenderer.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "replay/ReplayRecording.h"


namespace {

constexpr float StartEyeX = 100.0f;  // the first frame looks at the origin from here
constexpr float StartEyeZ = 100.0f;

bool Recorded(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::Closed:
    case sf::Event::KeyPressed:
    case sf::Event::LostFocus:
    case sf::Event::GainedFocus:
    case sf::Event::MouseLeft:
    case sf::Event::MouseEntered:
    case sf::Event::Resized: return true;
    default: return false;
    }
}

}  // namespace

namespace {

// A press of `place`: flips the pause, unless another place's away-pause
// holds it.
void PressPause(int place, MatchEventState& state)
{
    // For example, while place 2's away-pause holds, a press from place 0 does nothing, but a
    // press from place 2 resumes play.
    if (state.Paused && state.AwayPause && state.PausedBy != place)
        return;
    state.Paused = !state.Paused;
    state.PausedBy = state.Paused ? place : -1;
    // Any counted press clears the away mark, and a resume also clears PausedBy to -1.
    state.AwayPause = false;
}

void PauseAway(int place, MatchEventState& state)
{
    // An absence never replaces an existing pause, so a pause begun by a press keeps its owner and
    // anyone can still end it.
    if (state.Paused)
        return;
    state.Paused = true;
    state.PausedBy = place;
    state.AwayPause = true;
}

}  // namespace

void ApplyMatchEvent(const sf::Event& event, MatchEventState& state)
{
    if (Recorded(event))
        state.Handled.push_back(event);
    if (event.type == sf::Event::KeyPressed &&
        (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space ||
         event.key.code == sf::Keyboard::Escape)) {
        PressPause(0, state);
        // Set even when PressPause declined, so another screen's press in the same frame is still
        // dropped.
        state.PlaceToggled = true;
    }
    if (event.type == sf::Event::LostFocus)
        state.FocusAway = true;
    if (event.type == sf::Event::GainedFocus)
        state.FocusAway = false;
    state.Presence.Apply(event);
}

void SettleFocus(MatchEventState& state, bool windowHasFocus)
{
    if (!state.FocusAway)
        return;
    if (windowHasFocus) {
        // The made-up regain goes through ApplyMatchEvent, so it is kept in Handled and moves
        // Presence as a real one would, and a playback sees it without asking a window.
        sf::Event regained{};
        regained.type = sf::Event::GainedFocus;
        ApplyMatchEvent(regained, state);
        return;
    }
    PauseAway(0, state);
}

void ApplyPlaceEvent(std::uint8_t type, int place, MatchEventState& state)
{
    // Presses are gated by PlaceToggled but absences are not, so an absence can still pause in a
    // frame where a press was already counted.
    if (type == ReplayPlacePause && !state.PlaceToggled) {
        PressPause(place, state);
        state.PlaceToggled = true;
    } else if (type == ReplayPlaceAway) {
        PauseAway(place, state);
    }
}

void ResetMatchCamera()
{
    SceneCamera = Camera();
    SceneCamera.Eye = Vec3{StartEyeX, 0.0f, StartEyeZ};
}

bool DrawMatchFrame(MatchCombatants& combatants, BloomEffect& bloom, const sf::Text& banner, const sf::Text* under)
{
    if (!MainWindowOpen())
        return false;
    // The window is made the active drawing target before the scene is cleared and drawn.
    MainWindow->setActive(true);
    ClearScene();
    // The picture of DrawWorld, from geometry kept between frames.
    DrawWorldFast();
    combatants.Draw();
    bloom.Draw();
    DrawOverlay(banner);
    if (under)
        DrawOverlay(*under);
    return true;
}
