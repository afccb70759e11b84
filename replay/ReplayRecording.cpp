/*
 * Bounds checks for each part of a recording held in memory, and two helpers that read meaning out
 * of recorded values. Each Check* function returns an empty string when every field is within the
 * format's bounds, and otherwise a short reason naming the first fault found. ReplayEndingName
 * turns an ending code and the human-place bits into display text. PausedInFrame walks a frame's
 * window events to tell whether that frame counted as paused.
 */
#include "replay/ReplayRecording.h"

#include <cmath>

namespace {

// Accepts only bytes 0x20 to 0x7e. A byte of 0x80 or above fails whether char is signed (it reads
// as negative) or unsigned (it exceeds 0x7e). An empty string passes.
bool Printable(const std::string& text)
{
    for (const char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

// True when no value is NaN or infinite; an empty list is true.
bool AllFinite(std::initializer_list<float> values)
{
    for (const float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

}  // namespace

bool ValidReplayMapName(const std::string& map)
{
    if (map.empty() || map.size() > MaxReplayMapLength)
        return false;
    for (const char c : map)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

std::string CheckReplayHeader(const ReplayHeader& header)
{
    if (header.GameVersion.size() > MaxReplayVersionLength || !Printable(header.GameVersion))
        return "a game version that is not up to 32 printable characters";
    if (header.Build.size() > MaxReplayBuildLength || !Printable(header.Build))
        return "a build that is not up to 256 printable characters";
    if (!ValidReplayMapName(header.Map))
        return "a map name that is not 1 to 32 letters a to z";
    if (!AllFinite({header.StartX, header.StartZ}))
        return "a start point that is not finite";
    return {};
}

std::string CheckReplayStart(const ReplayStart& start)
{
    // Both grids must be exactly WorldCells long before the loop below indexes them, since it
    // walks Tints by the index of Blocks.
    if (start.Blocks.size() != static_cast<std::size_t>(WorldCells) ||
        start.Tints.size() != static_cast<std::size_t>(WorldCells))
        return "a world that is not 100 x 14 x 100 cells";
    // One pass that only notes a fault; the culprit is looked for only when
    // there is one.
    bool badBlock = false;
    bool badTint = false;
    const std::int32_t* blocks = start.Blocks.data();
    const Tint* tints = start.Tints.data();
    for (std::size_t cell = 0; cell < start.Blocks.size(); ++cell) {
        // The unsigned cast folds both ends into one test: -1 becomes 4294967295 and 4 stays 4,
        // each above ReplayMaterials, while 0..3 pass.
        badBlock |= static_cast<std::uint32_t>(blocks[cell]) > static_cast<std::uint32_t>(ReplayMaterials);
        const bool finite = std::isfinite(tints[cell].r) && std::isfinite(tints[cell].g) &&
                            std::isfinite(tints[cell].b);
        // Tints of empty cells are not stored, so only a solid cell's tint must be finite.
        badTint |= blocks[cell] != 0 && !finite;
    }
    // A second walk finds the first bad value so that the reason can name it.
    if (badBlock)
        for (const std::int32_t block : start.Blocks)
            if (block < 0 || block > ReplayMaterials)
                return "a block value of " + std::to_string(block);
    if (badTint)
        return "a tint that is not finite";
    if (start.Bullets.size() > MaxReplayBullets)
        return std::to_string(start.Bullets.size()) + " bullets, more than " + std::to_string(MaxReplayBullets);
    for (const ReplayBullet& bullet : start.Bullets) {
        if (!AllFinite({bullet.PosX, bullet.PosY, bullet.PosZ, bullet.DirX, bullet.DirZ}))
            return "a bullet that is not finite";
        if (bullet.Owner < 0 || bullet.Owner > ReplayLastCombatant)
            return "a bullet owner of " + std::to_string(bullet.Owner);
    }
    const ReplayCamera& c = start.Camera;
    if (!AllFinite({c.EyeX, c.EyeY, c.EyeZ, c.CentreX, c.CentreY, c.CentreZ, c.UpX, c.UpY, c.UpZ,
                    c.FocusX, c.FocusZ}))
        return "a camera that is not finite";
    return {};
}

std::string CheckReplayFrame(const ReplayFrame& frame)
{
    if (!std::isfinite(frame.FrameSeconds) || frame.FrameSeconds < 0.0f)
        return "a frame time that is not a finite number of seconds";
    // Bit 0 (the player) must be set, and no bit above the four places may be: Humans 0x05 passes,
    // while 0x04 and 0x15 fail.
    if ((frame.Humans & 1) == 0 || (frame.Humans & ~ReplayAllSeats) != 0)
        return "places played by people of " + std::to_string(frame.Humans);
    for (int seat = 0; seat < ReplaySeats; ++seat) {
        const ReplayInput& input = frame.Inputs[static_cast<std::size_t>(seat)];
        if ((input.Keys & ~ReplayAllKeys) != 0 || (input.Buttons & ~ReplayAllButtons) != 0)
            return "keys or buttons beyond those the match polls";
        // A place without its person bit must carry an all-zero input: keys, buttons and pointer
        // alike.
        if ((frame.Humans & (1u << seat)) == 0 && !(input == ReplayInput{}))
            return "input for a place no person plays";
    }
    if (frame.Events.size() > MaxReplayEventsPerFrame)
        return std::to_string(frame.Events.size()) + " events in a frame, more than " +
               std::to_string(MaxReplayEventsPerFrame);
    for (const ReplayEvent& event : frame.Events) {
        if (event.Type >= ReplayEventTypes)
            return "an event of type " + std::to_string(event.Type);
        // KeyPressed takes -1 to ReplayKeyCodes - 1, the two place events take 1 to 3, Resized
        // takes any code, and every other type must carry 0.
        const bool keyOk = event.Code >= -1 && event.Code < ReplayKeyCodes;
        const bool placeOk = event.Code >= 1 && event.Code < ReplaySeats;
        const bool placed = event.Type == ReplayPlacePause || event.Type == ReplayPlaceAway;
        if ((event.Type == ReplayKeyPressed && !keyOk) || (placed && !placeOk) ||
            (event.Type != ReplayKeyPressed && event.Type != ReplayResized && !placed && event.Code != 0))
            return "an event code of " + std::to_string(event.Code);
    }
    if (frame.Randoms.size() > MaxReplayRandomsPerFrame)
        return std::to_string(frame.Randoms.size()) + " random numbers in a frame, more than " +
               std::to_string(MaxReplayRandomsPerFrame);
    for (const std::int32_t value : frame.Randoms)
        if (value < 0 || value > ReplayRandomMax)
            return "a random number of " + std::to_string(value);
    return {};
}

std::string CheckReplayEnd(const ReplayEnd& end)
{
    // Valid endings run from ReplayFull (-2) through ReplayLastCombatant (3), so ReplayClosed and
    // the four winners pass.
    if (end.Ending < ReplayFull || end.Ending > ReplayLastCombatant)
        return "an ending of " + std::to_string(end.Ending);
    return {};
}

// Winner 2 with humans 0x05 gives "Player 3 Wins", since the shown number is the place plus one;
// with humans 1 it gives "Bot2 Wins". -1 and any value not matched above give "closed".
std::string ReplayEndingName(int ending, std::uint8_t humans)
{
    if (ending == 0)
        return "Player Wins";
    if (ending >= 1 && ending <= ReplayLastCombatant)
        return (humans & (1u << ending)) ? "Player " + std::to_string(ending + 1) + " Wins"
                                         : "Bot" + std::to_string(ending) + " Wins";
    if (ending == ReplayFull)
        return "recording full";
    return "closed";
}

// Each press of P, Space or Escape flips the pause, so two presses in one frame cancel. Focus
// starts as present in each frame and follows the last focus event within it. For example, [P, P,
// LostFocus] after an unpaused frame gives true from focus alone.
bool PausedInFrame(bool pausedBefore, const std::vector<ReplayEvent>& events)
{
    bool paused = pausedBefore;
    bool focusAway = false;
    for (const ReplayEvent& event : events) {
        if (event.Type == ReplayKeyPressed &&
            (event.Code == ReplayKeyP || event.Code == ReplayKeySpace || event.Code == ReplayKeyEscape))
            paused = !paused;
        if (event.Type == ReplayLostFocus)
            focusAway = true;
        if (event.Type == ReplayGainedFocus)
            focusAway = false;
    }
    return paused || focusAway;
}
