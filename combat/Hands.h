// A combatant played by a person: the rules of the player's hands (W, A, S
// and D walk, the right button blasts, the left one fires towards the
// pointer, F1 saves the level), for the player and for a bot's place that a
// guest plays over the network. Owned by combat/; the match says each frame
// whose hands are on which place (match/MatchCombatants.h).
#pragma once

#include "combat/Figure.h"

#include <string>

class InputState;

struct Hands {
    const InputState* Input = nullptr;  // what the person does this frame
    int Owner = 0;                      // the place: the Owner of its bullets
    bool Followed = false;              // the camera follows it (the screen's own place)
    bool SavesLevel = false;            // F1 saves level.txt (the screen's own place)
    std::string Name = "Player";        // the person's, for the status line and the banner
};

constexpr float PlayerBlastInterval = 2.0f;  // seconds; the timer must be greater

// Whether F1 saves the level at all: false while a recording is played back
// or checked, which replays the match but writes nothing, and while network
// play runs a frame again (it saved when the frame first ran).
extern bool PlayerSavesLevel;

// The walk of one frame: each key on its own, in the order W, S, D, A;
// opposite keys cancel, neighbours add.
void WalkByHand(const InputState& input, float step, float& x, float& z);

// A shot along the screen direction from the window's centre to the pointer,
// from (x, y + 1, z): true when fired (with its sound). With the pointer
// exactly on the centre there is no direction and no shot.
bool ShootByHand(const InputState& input, float x, float y, float z, int owner);

// F1 held: the world saved to level.txt.
bool SaveKeyHeld(const InputState& input);
bool BlastButtonHeld(const InputState& input);
bool FireButtonHeld(const InputState& input);

// Puts the camera's focus on a followed combatant.
void FollowWithCamera(float x, float z);

// Saves the world to level.txt (F1).
void SaveLevelByHand();

// One frame of a living combatant played by hand: terrain, the camera's
// focus, the walk, a blast, F1, a shot, the timers. Dead, it does nothing.
template <class Combatant>
void PlayByHand(Combatant& combatant, const Hands& hands, float frameSeconds)
{
    if (!(combatant.Health > 0.0f))
        return;
    FollowTerrain(combatant);
    if (hands.Followed)
        FollowWithCamera(combatant.PosX, combatant.PosZ);
    WalkByHand(*hands.Input, WalkSpeed * frameSeconds, combatant.PosX, combatant.PosZ);
    if (BlastButtonHeld(*hands.Input) && combatant.BlastTimer > PlayerBlastInterval)
        Blast(combatant, hands.Owner);
    if (SaveKeyHeld(*hands.Input) && hands.SavesLevel && PlayerSavesLevel)
        SaveLevelByHand();
    if (FireButtonHeld(*hands.Input) && combatant.ShotTimer > ShotInterval &&
        ShootByHand(*hands.Input, combatant.PosX, combatant.PosY, combatant.PosZ, hands.Owner)) {
        combatant.ShotTimer = 0.0f;
        ++combatant.Shots;
    }
    combatant.BlastTimer += frameSeconds;
    combatant.ShotTimer += frameSeconds;
}
