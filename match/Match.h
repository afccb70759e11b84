// One match as one thing: set up once on the world the grids hold, stepped
// one frame at a time, each step saying what happened (the winner as data),
// and saved and restored whole. Owned by whoever plays a match: the live
// match, network play's host and guests, the check and the playback of a
// recording, the tools and the tests; each drives it through the one frame
// loop (match/FrameLoop.h) or, for frames that are not drawn, Step.
//
// The match's state is more than this object: the world's grids, the
// bullets, the values of the random sequence (platform/GameRandom.h) and
// the scene's camera are the game's shared objects, and a frame writes them
// too. Save and Restore take all of it, so that a frame run again after a
// Restore reads and writes exactly what it did before (network play re-runs
// the frames it predicted when a guest's input arrives).
#pragma once

#include "match/MatchCombatants.h"
#include "match/MatchFrame.h"

#include "combat/Bullet.h"
#include "platform/Camera.h"
#include "platform/GameRandom.h"
#include "platform/SoundCues.h"
#include "replay/ReplayRecording.h"
#include "world/WorldSnapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct FrameRead;

// Everything a frame reads or writes, as it stood when saved.
struct MatchSave {
    std::optional<MatchCombatants> Combatants;
    MatchEventState Events;
    std::string Line;
    int Winner = -1;
    bool Over = false;
    int Frame = 0;
    std::vector<Bullet> Bullets;
    RandomState Random;
    Camera View;
    std::unique_ptr<WorldSnapshot> World = std::make_unique<WorldSnapshot>();
};

class Match {
public:
    // The match's start on the world as it is: the combatants at the start
    // point (the player there, the bots 40 away), the derived maps
    // computed, the camera at the match's start.
    Match(float startX, float startZ);
    // A recorded or sent start: its world, bullets and camera put back
    // first (the start must have passed CheckReplayStart), then as above,
    // with the camera it recorded.
    Match(float startX, float startZ, const ReplayStart& start);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // Step 1 of a frame, after its source read it: who plays which place,
    // the window events under the match's rules, the focus, the places'
    // own pause presses and absences (network play).
    void Begin(const FrameRead& read);
    // Steps 8 to 12, after the picture: the camera follows (the pointer
    // scrolls it only while `playerThere`), and unless paused the
    // combatants and bullets advance by `frameSeconds`, the hits are
    // resolved and the winner checked. Returns Over. The values the frame
    // drew are in Randoms, the sounds it asked for in Cues (played at once
    // unless GatherCues).
    bool Advance(float frameSeconds, bool playerThere);
    // Begin and Advance, for a frame that is not drawn.
    bool Step(const FrameRead& read, float frameSeconds, bool playerThere);

    // Everything a frame reads or writes, copied out and put back. Cheap
    // enough for every frame: the world copies only what changed since.
    void Save(MatchSave& save) const;
    void Restore(const MatchSave& save);

    MatchCombatants Combatants;
    MatchEventState Events;
    // The banner's line that the next frame shows: "Game Paused", a
    // winner's, or empty.
    std::string Line;
    // The place whose win ended the match (0 the player, 1..3), once Over.
    int Winner = -1;
    bool Over = false;  // a winner's two seconds of play are up
    int Frame = 0;      // frames stepped (0 before the first)

    // The values the last frame drew from GameRandom, in order.
    std::vector<std::int32_t> Randoms;
    // While true, the sounds a frame asks for are kept in Cues, not played.
    bool GatherCues = false;
    std::vector<SoundCue> Cues;
};

// The digest a recording keeps of the combatants and bullets as they stand
// (replay/StateDigest.h FrameStateDigest).
std::uint64_t StateDigestOf(const Match& match);

// How a match that ends ends, as its recording says it: the winner, or
// ReplayClosed for one left before (the window closed, the host left).
int MatchEnding(const Match& match);

// The line under "Game Paused" when more than one person plays: who
// paused, or who is away ("Paused by Player 3", "Player 3 is away");
// empty otherwise.
std::string PausedByLine(const Match& match);
