#include "app/ReplayCommands.h"

#include "app/StartUp.h"
#include "combat/Bullet.h"
#include "match/MatchRecorder.h"
#include "match/MatchReplay.h"
#include "match/WindowEvents.h"
#include "platform/GameWindow.h"
#include "replay/ReplayReader.h"
#include "platform/SharedObjects.h"
#include "world/WorldGrids.h"

#include <iostream>
#include <optional>

namespace {

// Reads the recording through once: false, after the line that says why,
// when it is refused; a cut is said and replayed up to its cut.
bool ReadsThrough(const std::string& path, std::ostream& report)
{
    ReplayReader reader(path);
    const ReplayOutcome outcome = ReadThrough(reader);
    if (outcome == ReplayOutcome::Refused) {
        report << reader.Line() << std::endl;
        return false;
    }
    if (outcome == ReplayOutcome::Cut)
        report << reader.Line() << "; it is replayed up to there" << std::endl;
    if (reader.Opening().Header.Build != ThisBuild())
        report << "Replay \"" << path << "\" was recorded by another build (" << reader.Opening().Header.Build
               << "); an exact replay is promised only on the build that recorded it" << std::endl;
    return true;
}

}  // namespace

int CheckReplayFile(const std::string& path, std::ostream& out, std::ostream& report)
{
    if (!ReadsThrough(path, report))
        return 2;
    AllocateWorldGrids();
    ReplayReader reader(path);
    const ReplayCheck check = CheckRecordedMatch(reader);
    // The bullets still in flight at the end: no match follows a check.
    ClearBullets();
    if (reader.Outcome() == ReplayOutcome::Refused) {
        // The file changed since it was read through.
        report << reader.Line() << std::endl;
        return 2;
    }
    if (!check.Same) {
        out << "replay differs: " << check.Difference << std::endl;
        return 1;
    }
    out << "replay ok: " << check.Frames << " frames, " << check.Outcome << std::endl;
    for (const std::string& line : check.Statistics)
        out << line << std::endl;
    return 0;
}

int PlayReplayFile(const std::string& path)
{
    if (!ReadsThrough(path, std::cerr))
        return 2;
    if (!DisplayAvailable()) {
        std::cerr << "brimolund: cannot open the X display (is DISPLAY set?)" << std::endl;
        return 1;
    }
    OpenSharedObjects();
    SetSoundVolumes();
    StartUp();
    KeepWindowTitle(ReplayWindowTitle);  // through F too
    ReplayReader reader(path);
    const PlaybackResult played = PlayBackMatch(reader);
    if (!played.Stopped.empty())
        std::cerr << played.Stopped << std::endl;
    else if (reader.Outcome() == ReplayOutcome::Refused)
        std::cerr << reader.Line() << std::endl;
    CloseSharedObjects();
    return 0;
}
