#include "app/ReplayCommands.h"

#include "app/StartUp.h"
#include "match/MatchRecorder.h"
#include "match/MatchReplay.h"
#include "platform/GameWindow.h"
#include "replay/ReplayReader.h"
#include "world/WorldGrids.h"

#include <iostream>
#include <optional>

namespace {

// The recording, or nothing after the line that says why not.
std::optional<ReplayRecording> Read(const std::string& path, std::ostream& report)
{
    ReplayReadResult read = ReadReplay(path);
    if (read.Outcome == ReplayOutcome::Refused) {
        report << read.Line << std::endl;
        return std::nullopt;
    }
    if (read.Outcome == ReplayOutcome::CutShort)
        report << read.Line << "; it is replayed up to there" << std::endl;
    if (read.Recording.Header.Build != ThisBuild())
        report << "Replay \"" << path << "\" was recorded by another build (" << read.Recording.Header.Build
               << "); an exact replay is promised only on the build that recorded it" << std::endl;
    return std::move(read.Recording);
}

}  // namespace

int CheckReplayFile(const std::string& path, std::ostream& out, std::ostream& report)
{
    const std::optional<ReplayRecording> recording = Read(path, report);
    if (!recording)
        return 2;
    AllocateWorldGrids();
    const ReplayCheck check = CheckRecordedMatch(*recording);
    if (!check.Same) {
        out << "replay differs: " << check.Difference << std::endl;
        return 1;
    }
    out << "replay ok: " << check.Frames << " frames, " << check.Outcome << std::endl;
    return 0;
}

int PlayReplayFile(const std::string& path)
{
    const std::optional<ReplayRecording> recording = Read(path, std::cerr);
    if (!recording)
        return 2;
    if (!DisplayAvailable()) {
        std::cerr << "brimolund: cannot open the X display (is DISPLAY set?)" << std::endl;
        return 1;
    }
    OpenSharedObjects();
    SetSoundVolumes();
    StartUp();
    PlayBackMatch(*recording);
    CloseSharedObjects();
    return 0;
}
