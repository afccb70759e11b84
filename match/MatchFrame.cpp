#include "match/MatchFrame.h"

#include "match/BloomEffect.h"
#include "match/FastWorldRenderer.h"
#include "match/MatchBanner.h"
#include "match/MatchCombatants.h"
#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <string>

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

void ApplyMatchEvent(const sf::Event& event, MatchEventState& state)
{
    if (Recorded(event))
        state.Handled.push_back(event);
    if (event.type == sf::Event::KeyPressed &&
        (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space ||
         event.key.code == sf::Keyboard::Escape))
        state.Paused = !state.Paused;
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
        sf::Event regained{};
        regained.type = sf::Event::GainedFocus;
        ApplyMatchEvent(regained, state);
        return;
    }
    state.Paused = true;
}

void ResetMatchCamera()
{
    SceneCamera = Camera();
    SceneCamera.Eye = Vec3{StartEyeX, 0.0f, StartEyeZ};
}

bool DrawMatchFrame(MatchCombatants& combatants, BloomEffect& bloom, const sf::Text& banner)
{
    if (!MainWindowOpen())
        return false;
    MainWindow->setActive(true);
    ClearScene();
    // The picture of DrawWorld, from geometry kept between frames.
    DrawWorldFast();
    combatants.Draw();
    bloom.Draw();
    DrawOverlay(banner);
    return true;
}

bool AdvanceMatch(MatchCombatants& combatants, bool paused, bool playerThere, float frameSeconds, sf::Text& banner)
{
    combatants.ParkTheDead();
    combatants.AgeNotice(frameSeconds);
    UpdateCamera(SceneCamera, frameSeconds, playerThere);
    banner.setString(PausedLine);
    if (paused)
        return false;
    combatants.Update(frameSeconds);
    banner.setString("");
    return combatants.CheckWinner(frameSeconds, banner);
}

int WinnerOnBanner(const sf::Text& banner)
{
    const std::string line = banner.getString().toAnsiString();
    if (line == "Player Wins")
        return 0;
    for (int place = 1; place <= 3; ++place)
        if (line == "Bot" + std::to_string(place) + " Wins" || line == "Player " + std::to_string(place + 1) + " Wins")
            return place;
    return -1;
}
