// The recording of one match as it is played (replay/, docs/replay-format.md):
// its start (the map, the start point, the world, the bullets carried over,
// the camera), then for every frame what the match read (the frame's
// duration, the keys and buttons it polls, the pointer in the picture's
// coordinates, the window events it handled, the values drawn from rand())
// with digests of the state it left; the end. Owned by whoever plays a live
// match, one per match; the file goes to the replay folder
// (replay/ReplayFolder.h).
//
// Recording never stops a match: a recorder without a map name records
// nothing, and one whose file cannot be made or written says one line once
// (ReplayWriter) and goes quiet.
#pragma once

#include "match/FrameLoop.h"
#include "replay/ReplayRecording.h"
#include "replay/ReplayWriter.h"

#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

class InputState;
class MatchCombatants;

// The build that records: a recording promises an exact replay only on it.
std::string ThisBuild();

// The window event a recording keeps for a handled one, and back.
ReplayEvent ToReplayEvent(const sf::Event& event);
sf::Event ToWindowEvent(const ReplayEvent& event);

// The keys, buttons and pointer of one person's input as a recording keeps
// them, and back into an input state (everything else released).
ReplayInput NoteInput(const InputState& input);
void SetInput(const ReplayInput& recorded, InputState& input);

class MatchRecorder {
public:
    // Starts the recording of `map`'s match (the world, BulletList and
    // SceneCamera as they are now) in the replay folder; nothing when `map`
    // is empty or recording is off (RecordingWanted).
    MatchRecorder(const std::string& map, float startX, float startZ);
    // The same into the file `path` (the tool that makes the tests'
    // recordings), with the file's bound (tests choose a small one).
    MatchRecorder(const std::string& map, float startX, float startZ, const std::string& path,
                  std::size_t maxBytes = MaxReplayFileBytes);
    // A recording not finished stays cut.
    ~MatchRecorder() = default;
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;

    // The sink of the frame loop: keeps what the frame read (its events and
    // duration, the input in GameInput, the values drawn) and the digests of
    // the state it left. A recording that would outgrow its bound ends there
    // (ReplayFull), with one line; the match goes on unrecorded. Always true.
    bool Frame(const FrameDone& done);
    FrameSink Sink() { return [this](const FrameDone& done) { return Frame(done); }; }

    // The end: a winner (0..3) or ReplayClosed, and the state after the
    // last frame.
    void Finish(int ending, const MatchCombatants& combatants);

    bool Recording() const { return Writer.Recording(); }
    const std::string& Path() const { return Writer.Path(); }

private:
    bool Start(const std::string& map, float startX, float startZ, const std::string& path);
    ReplayEnd EndOf(int ending, const MatchCombatants& combatants) const;

    std::ostream& Report;
    ReplayWriter Writer;
    double PlaySeconds = 0.0;
    double PlaySinceDigest = 0.0;
    double PlaySinceWorldDigest = 0.0;
    std::optional<std::uint64_t> KeptDigest;
    bool Finished = false;
};

// What a frame read, as a recording keeps it, without digests: its duration,
// who played which place with what input, the events it handled (the
// window's, then the other screens'), the values it drew.
ReplayFrame FrameRecord(const FrameDone& done);

// A recorded frame as a frame's read again (FrameRecord's inverse, without
// the values drawn, which the replaying source gives through GameRandom):
// the window's events, the other screens' events, who played which place
// with what input. A recorded frame says the window did not have the
// keyboard: its events already tell what the focus did.
void ReadRecordedFrame(const ReplayFrame& frame, FrameRead& read);

// The start of the match as it is now, as a recording keeps it: the world,
// BulletList, SceneCamera.
ReplayStart CaptureMatchStart();

// Whether a recording keeps a frame's state digest `digest`, given the last
// one kept and the seconds of play since: always in the match's first frame;
// in a frame of play once ReplayDigestSeconds of play have passed and the
// state differs from the last one kept; in a paused frame whenever it
// differs (so a pause keeps one early and then reads nothing new). A frame
// without a digest thus says that its state was the last one kept, or that
// too little play had passed: the check holds the replay to that as well.
bool KeepsStateDigest(const std::optional<std::uint64_t>& kept, std::uint64_t digest, bool paused,
                      double playSinceKept);

// The end record's milliseconds of play for this many seconds of play
// (rounded; at most 2^32 - 1): the recorder's, and what the check expects.
std::uint32_t PlayMillisecondsOf(double seconds);

// Whether matches are recorded: BRIMOLUND_RECORD=0 turns it off; unset or 1
// leaves it on; any other value is one line on `report` and on.
bool RecordingWanted(const char* value, std::ostream& report);
