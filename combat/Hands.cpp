/*
 * Turns one person's input into a combatant's actions: the walk, the pointer shot, the button
 * checks, the camera focus and the save. PlayByHand calls them in a fixed order each frame.
 */
#include "combat/Hands.h"

#include "combat/Bullet.h"
#include "combat/Heading.h"
#include "platform/Camera.h"
#include "platform/InputState.h"
#include "platform/SharedObjects.h"
#include "platform/SoundCues.h"
#include "world/LevelFile.h"

#include <cmath>

bool PlayerSavesLevel = true;

namespace {

// The pointer is measured from the centre of the 800 x 600 picture, whatever
// the window's current size.
constexpr float PointerCentreX = 400.0f;
constexpr float PointerCentreY = 300.0f;
// The camera looks towards -x, -z: a screen heading turns by this much into
// a world heading.
constexpr float ScreenToWorldDegrees = 135.0f;

}  // namespace

void WalkByHand(const InputState& input, float step, float& x, float& z)
{
    // Each key moves both axes by step. W and D held together leave x unchanged and take 2 * step
    // off z.
    if (input.IsKeyDown(sf::Keyboard::W)) {
        x -= step;
        z -= step;
    }
    if (input.IsKeyDown(sf::Keyboard::S)) {
        x += step;
        z += step;
    }
    if (input.IsKeyDown(sf::Keyboard::D)) {
        x += step;
        z -= step;
    }
    if (input.IsKeyDown(sf::Keyboard::A)) {
        x -= step;
        z += step;
    }
}

bool ShootByHand(const InputState& input, float x, float y, float z, int owner)
{
    const float a = static_cast<float>(input.GetMouseX()) - PointerCentreX;
    const float b = static_cast<float>(input.GetMouseY()) - PointerCentreY;
    // Returning before the cue means neither sound nor bullet. PlayByHand then leaves ShotTimer
    // running, so a later frame can fire at once.
    if (a == 0.0f && b == 0.0f)
        return false;
    PlayCue(ShootSound, owner);
    // With the pointer straight below the centre, HeadingDegrees gives -180, and minus 135 that is
    // -315. The bullet then flies about (0.71, 0.71), towards +x, +z, the way S walks.
    const float heading = HeadingRadians(HeadingDegrees(a, b) - ScreenToWorldDegrees);
    FireBullet(x, y + 1.0f, z, std::sin(heading), std::cos(heading), owner);
    return true;
}

bool SaveKeyHeld(const InputState& input) { return input.IsKeyDown(sf::Keyboard::F1); }
bool BlastButtonHeld(const InputState& input) { return input.IsMouseButtonDown(sf::Mouse::Right); }
bool FireButtonHeld(const InputState& input) { return input.IsMouseButtonDown(sf::Mouse::Left); }

void FollowWithCamera(float x, float z)
{
    SceneCamera.FocusX = x;
    SceneCamera.FocusZ = z;
}

void SaveLevelByHand() { SaveLevel(); }
