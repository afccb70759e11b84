/*
 * Builds a match on the shared world, or on a recorded start, and steps it one frame at a time.
 * Begin takes the frame's hands and events, and Advance moves the camera and, unless paused, the
 * combatants, then sets the banner line and the winner. Only during Advance do GameRandom.Keep and
 * GatheredCues point at this match's Randoms and Cues. Save and Restore copy the object together
 * with the shared bullets, random state, camera and world snapshot.
 */
#include "match/Match.h"

#include "match/FrameLoop.h"
#include "match/MatchBanner.h"
#include "match/MatchRecorder.h"
#include "platform/SharedObjects.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"
#include "world/DerivedMaps.h"

namespace {

// Copies the recorded eye, centre, up and focus into the shared SceneCamera one component at a
// time; other fields keep what ResetMatchCamera gave them.
void PutBackCamera(const ReplayCamera& c)
{
    SceneCamera.Eye = Vec3{c.EyeX, c.EyeY, c.EyeZ};
    SceneCamera.Centre = Vec3{c.CentreX, c.CentreY, c.CentreZ};
    SceneCamera.Up = Vec3{c.UpX, c.UpY, c.UpZ};
    SceneCamera.FocusX = c.FocusX;
    SceneCamera.FocusZ = c.FocusZ;
}

// The set-up every start shares, after the world is in place: the derived
// maps from the blocks, the camera at the match's start.
void SetUpWorld()
{
    UpdateExposure();
    UpdateShadows();
    // The camera is reset last, so a caller that puts back a recorded camera afterwards has the
    // final say.
    ResetMatchCamera();
}

// What a frame read that the match's rules hear: each window event of place
// 0, then the other screens' presses and absences.
void TakeEvents(const FrameRead& read, MatchEventState& events)
{
    // Only these per-frame flags and the kept events start fresh; Paused, PausedBy and Presence
    // carry over from earlier frames.
    events.FocusAway = false;
    events.PlaceToggled = false;
    events.Handled.clear();
    for (const sf::Event& event : read.Events)
        ApplyMatchEvent(event, events);
    // Settled after every window event, so the frame's last focus event decides whether place 0 is
    // away.
    SettleFocus(events, read.WindowHasFocus);
    // Other screens come after place 0's events, so a place-0 pause press sets PlaceToggled first
    // and a press from another screen in the same frame is dropped.
    for (const ReplayEvent& event : read.PlaceEvents)
        ApplyPlaceEvent(event.Type, event.Code, events);
}

}  // namespace

Match::Match(float startX, float startZ) : Combatants(startX, startZ)
{
    SetUpWorld();
}

Match::Match(float startX, float startZ, const ReplayStart& start) : Combatants(startX, startZ)
{
    // The world is restored before SetUpWorld, so the derived maps are computed from the recorded
    // blocks.
    RestoreWorldStart(start);
    SetUpWorld();
    PutBackCamera(start.Camera);
}

void Match::Begin(const FrameRead& read)
{
    Combatants.TakeHands(read.Humans, read.Inputs);
    TakeEvents(read, Events);
}

bool Match::Advance(float frameSeconds, bool playerThere)
{
    // Cleared at every Advance, so they hold only this frame's draws and cues.
    Randoms.clear();
    Cues.clear();
    GameRandom.Keep = &Randoms;
    GatheredCues = GatherCues ? &Cues : nullptr;
    // The dead are parked as drawing them would, so that a frame without a
    // picture advances the same.
    Combatants.ParkTheDead();
    UpdateCamera(SceneCamera, frameSeconds, playerThere);
    // The paused line is the default; a running frame overwrites it. For example, shown = -1 gives
    // an empty line, and shown = 2 gives WinnerLine of place 2's name.
    Line = PausedLine;
    if (!Events.Paused) {
        Combatants.AgeNotice(frameSeconds);
        Combatants.Update(frameSeconds);
        const int shown = Combatants.CheckWinner(frameSeconds);
        Line = shown < 0 ? std::string() : WinnerLine(PlaceName(Combatants, shown));
        Over = Combatants.WinShown();
        // Winner is set only once the win has been shown long enough, so it stays -1 until the
        // match is over.
        if (Over)
            Winner = shown;
    }
    GameRandom.Keep = nullptr;
    GatheredCues = nullptr;
    // Paused frames count too.
    ++Frame;
    return Over;
}

bool Match::Step(const FrameRead& read, float frameSeconds, bool playerThere)
{
    Begin(read);
    return Advance(frameSeconds, playerThere);
}

void Match::Save(MatchSave& save) const
{
    // A save that already holds combatants is assigned into; the optional is filled only on its
    // first use.
    if (save.Combatants)
        *save.Combatants = Combatants;
    else
        save.Combatants.emplace(Combatants);
    save.Events = Events;
    save.Line = Line;
    save.Winner = Winner;
    save.Over = Over;
    save.Frame = Frame;
    save.Bullets.clear();
    // The bullets are copied by value from the shared list, so later frames do not change the
    // save.
    for (const Bullet* bullet : BulletList)
        save.Bullets.push_back(*bullet);
    save.Random = GameRandom.State;
    save.View = SceneCamera;
    save.World->Save();
}

void Match::Restore(const MatchSave& save)
{
    // A save that was never filled holds no combatants, and restoring it changes nothing.
    if (!save.Combatants)
        return;
    Combatants = *save.Combatants;
    Events = save.Events;
    Line = save.Line;
    Winner = save.Winner;
    Over = save.Over;
    Frame = save.Frame;
    // Bullets are rebuilt by firing each saved one again from its position, direction and owner.
    ClearBullets();
    for (const Bullet& bullet : save.Bullets)
        FireBullet(bullet.PosX, bullet.PosY, bullet.PosZ, bullet.DirX, bullet.DirZ, bullet.Owner);
    GameRandom.State = save.Random;
    SceneCamera = save.View;
    save.World->Restore();
}

std::uint64_t StateDigestOf(const Match& match)
{
    const MatchCombatants& c = match.Combatants;
    return FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
}

int MatchEnding(const Match& match)
{
    // For example, Over with Winner 2 gives 2, and a match not over gives ReplayClosed.
    return match.Over && match.Winner >= 0 ? match.Winner : ReplayClosed;
}

std::string PausedByLine(const Match& match)
{
    const MatchEventState& events = match.Events;
    // Bit 0 is the player's place. For example, Humans 0b0101 leaves 0b0100, which is non-zero, so
    // there is a second person.
    const bool together = (match.Combatants.Humans & ~1u) != 0;
    // The range check keeps PausedBy a valid index for PlaceName.
    if (!together || !events.Paused || events.PausedBy < 0 || events.PausedBy >= ReplaySeats)
        return {};
    const std::string who = PlaceName(match.Combatants, events.PausedBy);
    return events.AwayPause ? who + " is away" : "Paused by " + who;
}
