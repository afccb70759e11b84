// What a recording of one match holds, in memory: the header, the state the
// match starts from, every frame, and the end. Owned by the replay library;
// the match fills it while recording, playback reads it. The bounds below are
// those of the file format (docs/replay-format.md): the writer records only
// what they allow and the reader refuses whatever breaks them.
#pragma once

#include "world/WorldGrids.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

struct ReplayHeader {
    std::string GameVersion;    // the project's version, e.g. "0.1.0"
    std::string Build;          // compiler, its version and the build type
    std::string Map;            // "canyon", "ice", "island": a to z only
    std::int64_t StartTime = 0; // seconds since the epoch
    float StartX = 0.0f;        // the match's start point
    float StartZ = 0.0f;
};

// A bullet as combat/Bullet.h holds it.
struct ReplayBullet {
    float PosX = 0.0f;
    float PosY = 0.0f;
    float PosZ = 0.0f;
    float DirX = 0.0f;
    float DirZ = 0.0f;
    std::int32_t Owner = 0;  // 0 the player, 1..3 a bot
};

// The scene camera as the match starts it.
struct ReplayCamera {
    float EyeX = 0.0f;
    float EyeY = 0.0f;
    float EyeZ = 0.0f;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    float CentreZ = 0.0f;
    float UpX = 0.0f;
    float UpY = 0.0f;
    float UpZ = 0.0f;
    float FocusX = 0.0f;
    float FocusZ = 0.0f;
};

// The world, the bullets and the camera a match starts with. Blocks and
// Tints are WorldCells long, in the grids' [x][layer][z] order. Only the
// tints of solid cells are recorded: a recording read back gives the tint
// {0, 0, 0} to every empty cell.
struct ReplayStart {
    std::vector<std::int32_t> Blocks;  // each 0..3
    std::vector<Tint> Tints;
    std::vector<ReplayBullet> Bullets; // BulletList's order
    ReplayCamera Camera;
};

// The window events a match handles.
enum ReplayEventType : std::uint8_t {
    ReplayCloseRequest = 0, // the close box's request; Code 0
    ReplayKeyPressed = 1,   // Code: the sf::Keyboard::Key, -1 (unknown) to KeyCount - 1
    ReplayLostFocus = 2,    // Code 0
    ReplayGainedFocus = 3,  // Code 0
    ReplayResized = 4,      // Code: any value the match chooses to keep
    ReplayMouseLeft = 5,    // the pointer left the window; Code 0
    ReplayMouseEntered = 6, // the pointer came back; Code 0
    // Network play: what another screen than the host's did, Code its
    // place (1..3).
    ReplayPlacePause = 7,   // P or Space on that screen
    ReplayPlaceAway = 8,    // that screen's window lost the keyboard
};
constexpr std::uint8_t ReplayEventTypes = 9;

struct ReplayEvent {
    std::uint8_t Type = ReplayCloseRequest;
    std::int32_t Code = 0;
};

// Bits of ReplayFrame::Keys and ::Buttons.
constexpr std::uint8_t ReplayKeyW = 1u << 0;
constexpr std::uint8_t ReplayKeyA = 1u << 1;
constexpr std::uint8_t ReplayKeyS = 1u << 2;
constexpr std::uint8_t ReplayKeyD = 1u << 3;
constexpr std::uint8_t ReplayKeyF1 = 1u << 4;
constexpr std::uint8_t ReplayAllKeys = 0x1f;
constexpr std::uint8_t ReplayButtonLeft = 1u << 0;
constexpr std::uint8_t ReplayButtonRight = 1u << 1;
constexpr std::uint8_t ReplayAllButtons = 0x03;

// What one human's hands did in a frame: the keys and buttons a match polls
// and the pointer in the 800 x 600 picture (it may lie outside).
struct ReplayInput {
    std::uint8_t Keys = 0;     // ReplayKey* bits
    std::uint8_t Buttons = 0;  // ReplayButton* bits
    std::int32_t MouseX = 0;
    std::int32_t MouseY = 0;
    bool operator==(const ReplayInput&) const = default;
};

// Places in a match: 0 the player's, 1..3 the bots'. A place is played by a
// person (the player always; a guest over the network) or by a bot.
constexpr int ReplaySeats = 4;
constexpr std::uint8_t ReplayAllSeats = 0x0f;

struct ReplayFrame {
    float FrameSeconds = 0.0f;  // as measured: finite, not below 0
    // Bit s: place s played by a person in this frame; bit 0 always.
    std::uint8_t Humans = 1;
    // Inputs[s]: what the person in place s did; zero for a bot's place.
    std::array<ReplayInput, ReplaySeats> Inputs{};
    std::vector<ReplayEvent> Events;    // in the order handled
    std::vector<std::int32_t> Randoms;  // every rand() of the frame, in order: 0..RAND_MAX
    // The combatants and bullets after the frame: kept in a frame of play at
    // most every ReplayDigestSeconds of play, and in a paused frame whose
    // state differs from the last kept one; absent otherwise.
    std::optional<std::uint64_t> StateDigest;
    // The world after the frame: after every ReplayWorldDigestSeconds of play.
    std::optional<std::uint64_t> WorldDigest;
};

// How a recorded match ended: a winner (0 the player, 1..3 the bot or guest in
// that place), or one of these.
enum ReplayEnding : std::int8_t {
    ReplayClosed = -1,  // the window closed: the close box, Escape or a signal
    ReplayFull = -2,    // the recording reached MaxReplayFileBytes; the match went on
};

struct ReplayEnd {
    std::uint32_t Frames = 0;
    std::int8_t Ending = ReplayClosed;  // a winner or a ReplayEnding
    std::uint32_t PlayMilliseconds = 0; // seconds of play (paused frames not counted), in ms
    std::uint64_t StateDigest = 0;      // the combatants and bullets after the last frame
    std::uint64_t WorldDigest = 0;      // the world after the last frame
};

// The beginning of a recording: what a reader has before the first frame.
struct ReplayOpening {
    ReplayHeader Header;
    ReplayStart Start;
};

// Bounds of the format.
constexpr std::size_t MaxReplayVersionLength = 32;
constexpr std::size_t MaxReplayBuildLength = 256;
constexpr std::size_t MaxReplayMapLength = 32;
constexpr std::size_t MaxReplayBullets = 65536;
// Far beyond what a frame meets (a window blocked for minutes while keys are
// pressed); a frame with more is not recorded, with a line.
constexpr std::size_t MaxReplayEventsPerFrame = 65536;
constexpr std::size_t MaxReplayRandomsPerFrame = 1024;
constexpr std::int32_t ReplayRandomMax = RAND_MAX;
constexpr int ReplayMaterials = 3;      // block values 1..3; 0 is empty
constexpr int ReplayLastCombatant = 3;  // owners and winners: 0 the player, 1..3 the bots
// A recording keeps the combatants' digest at most this often in play, and
// the world's after every this many seconds of play.
constexpr double ReplayDigestSeconds = 1.0 / 60.0;
constexpr double ReplayWorldDigestSeconds = 1.0;
// The largest recording: the writer ends one there (ReplayFull), the reader
// refuses a larger file. A minute of play takes about 40 KB.
constexpr std::size_t MaxReplayFileBytes = 64u << 20;
// The key codes SFML 2.5 knows (sf::Keyboard::KeyCount), kept here so that
// the library needs no window headers, and those of the keys that flip a
// match's pause: P, Escape, Space.
constexpr std::int32_t ReplayKeyCodes = 101;
constexpr std::int32_t ReplayKeyP = 15;
constexpr std::int32_t ReplayKeyEscape = 36;
constexpr std::int32_t ReplayKeySpace = 57;

// Empty when the header respects every bound, else the reason.
std::string CheckReplayHeader(const ReplayHeader& header);
// Empty when the frame respects every bound, else the reason.
std::string CheckReplayFrame(const ReplayFrame& frame);
// Empty when the start state respects every bound, else the reason.
std::string CheckReplayStart(const ReplayStart& start);
// Empty when the end respects every bound, else the reason.
std::string CheckReplayEnd(const ReplayEnd& end);

// How a match ended, in words: "Player Wins", "Bot2 Wins" (or "Player 3
// Wins" when a person played place 2 at the end: bit 2 of `humans`),
// "closed", "recording full".
std::string ReplayEndingName(int ending, std::uint8_t humans = 1);

// A map name the format takes: 1 to 32 letters a to z.
bool ValidReplayMapName(const std::string& map);

// Whether the match is paused in a recorded frame, from whether it was in the
// frame before and the frame's events: the match's rules (match/MatchFrame.h)
// on what a recording keeps. A press of P, Space or Escape flips the pause; a
// frame whose last focus event is a loss pauses. So a reader can tell play
// from pause, and add up a recording's play, without replaying it.
bool PausedInFrame(bool pausedBefore, const std::vector<ReplayEvent>& events);
