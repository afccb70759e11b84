// The recording of one match as it is played (replay/, docs/replay-format.md):
// its start (the map, the start point, the world, the bullets carried over,
// the camera), then for every frame what the match read (the frame's
// duration, the keys and buttons it polls, the pointer in the picture's
// coordinates, the window events it handled, the values drawn from rand())
// with digests of the state it left; the end. Owned by RunMatch, one per
// match; the file goes to the replay folder (replay/ReplayFolder.h).
//
// Recording never stops a match: a recorder without a map name records
// nothing, and one whose file cannot be made or written says one line once
// (ReplayWriter) and goes quiet.
#pragma once

#include "replay/ReplayRecording.h"
#include "replay/ReplayWriter.h"

#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <string>
#include <vector>

class InputState;
class MatchCombatants;

// The build that records: a recording promises an exact replay only on it.
std::string ThisBuild();

// The window event a recording keeps for a handled one, and back.
ReplayEvent ToReplayEvent(const sf::Event& event);
sf::Event ToWindowEvent(const ReplayEvent& event);

// The keys, buttons and pointer of a frame as a recording keeps them, and
// back into an input state (everything else released).
void NoteFrameInput(const InputState& input, ReplayFrame& frame);
void SetFrameInput(const ReplayFrame& frame, InputState& input);

class MatchRecorder {
public:
    // Starts the recording of `map`'s match (the world, BulletList and
    // SceneCamera as they are now) in the replay folder; nothing when `map`
    // is empty. The recorder sees the values drawn through GameRand from
    // here until it ends.
    MatchRecorder(const std::string& map, float startX, float startZ);
    // The same into the file `path` (the tool that makes the tests'
    // recordings).
    MatchRecorder(const std::string& map, float startX, float startZ, const std::string& path);
    // Takes its hook back; a recording not finished stays cut short.
    ~MatchRecorder();
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;

    // The steps of a frame, in this order.
    void BeginFrame();
    void NoteEvents(const std::vector<sf::Event>& handled);
    void NoteInput(const InputState& input);
    // The frame's duration and the digests of the state it left: the
    // combatants' and bullets' every frame, the world's after every second.
    void EndFrame(float frameSeconds, const MatchCombatants& combatants);

    // The end: the winner (-1: cut short) and the world's digest.
    void Finish(int winner);

    bool Recording() const { return Writer.Recording(); }
    const std::string& Path() const { return Writer.Path(); }

private:
    bool Start(const std::string& map, float startX, float startZ, const std::string& path);

    ReplayWriter Writer;
    ReplayFrame Frame;
    double SecondsSinceWorldDigest = 0.0;
    bool Finished = false;
    bool Hooked = false;  // RandomDrawn is this recorder's
};

// The seconds of play after which a frame also records the world's digest.
constexpr double WorldDigestSeconds = 1.0;
