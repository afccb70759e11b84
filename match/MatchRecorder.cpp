/*
 * Records one live match as a replay and converts between the match's live values and the recorded
 * ones. Start fills a header with the build, map, start time and start point, captures the world
 * and camera, and opens a ReplayWriter. Frame then turns each FrameDone into a ReplayFrame, adds
 * state and world digests on their own schedules and hands it to the writer, and Finish writes the
 * end record. The event and input converters each have an inverse that a replay uses to feed
 * recorded frames back into a match. Writer.Recording() and Finished gate both Frame and Finish,
 * so nothing is written once the recording has ended or when no file was opened.
 */
#include "match/MatchRecorder.h"

#include "match/MatchCombatants.h"
#include "platform/Camera.h"
#include "platform/InputState.h"
#include "platform/SharedObjects.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The keys a match polls, with their bits in a recorded frame.
struct PolledKey {
    sf::Keyboard::Key Key;
    std::uint8_t Bit;
};
// Only these five keys become key bits in a frame; NoteInput and SetInput both walk this table, so
// a key missing here is neither recorded nor replayed.
constexpr PolledKey PolledKeys[] = {
    {sf::Keyboard::W, ReplayKeyW}, {sf::Keyboard::A, ReplayKeyA},  {sf::Keyboard::S, ReplayKeyS},
    {sf::Keyboard::D, ReplayKeyD}, {sf::Keyboard::F1, ReplayKeyF1},
};

// A recording's reader tells pause from play by these keys (PausedInFrame).
static_assert(ReplayKeyP == sf::Keyboard::P && ReplayKeySpace == sf::Keyboard::Space &&
              ReplayKeyEscape == sf::Keyboard::Escape && ReplayKeyCodes == sf::Keyboard::KeyCount);

// Copies eye, centre, up vector and focus point in the field order that ReplayCamera's initialiser
// expects.
ReplayCamera RecordedCamera(const Camera& camera)
{
    return {camera.Eye.x,    camera.Eye.y,    camera.Eye.z, camera.Centre.x, camera.Centre.y, camera.Centre.z,
            camera.Up.x,     camera.Up.y,     camera.Up.z,  camera.FocusX,   camera.FocusZ};
}

}  // namespace

// Any compiler that is not clang is reported as g++; a clang release build without
// AddressSanitizer gives "clang++ <__VERSION__>, optimised, brimolund <BRIMOLUND_VERSION>".
std::string ThisBuild()
{
#ifdef NDEBUG
    const char* optimised = "optimised";
#else
    const char* optimised = "debug";
#endif
#if defined(__SANITIZE_ADDRESS__)
    const char* sanitised = ", sanitised";
#else
    const char* sanitised = "";
#endif
#ifdef __clang__
    const char* compiler = "clang++ ";
#else
    const char* compiler = "g++ ";
#endif
    return std::string(compiler) + __VERSION__ + ", " + optimised + sanitised + ", brimolund " + BRIMOLUND_VERSION;
}

// Code carries the key code, or the new width for a resize; every type not listed, Closed
// included, is recorded as a close request.
ReplayEvent ToReplayEvent(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::KeyPressed: return {ReplayKeyPressed, static_cast<std::int32_t>(event.key.code)};
    case sf::Event::LostFocus: return {ReplayLostFocus, 0};
    case sf::Event::GainedFocus: return {ReplayGainedFocus, 0};
    case sf::Event::Resized: return {ReplayResized, static_cast<std::int32_t>(event.size.width)};
    case sf::Event::MouseLeft: return {ReplayMouseLeft, 0};
    case sf::Event::MouseEntered: return {ReplayMouseEntered, 0};
    default: return {ReplayCloseRequest, 0};
    }
}

// The value-initialised event leaves a replayed resize with its width only and a height of zero;
// any unknown type comes back as Closed.
sf::Event ToWindowEvent(const ReplayEvent& event)
{
    sf::Event window{};
    switch (event.Type) {
    case ReplayKeyPressed:
        window.type = sf::Event::KeyPressed;
        window.key.code = static_cast<sf::Keyboard::Key>(event.Code);
        break;
    case ReplayLostFocus: window.type = sf::Event::LostFocus; break;
    case ReplayGainedFocus: window.type = sf::Event::GainedFocus; break;
    case ReplayResized:
        window.type = sf::Event::Resized;
        window.size.width = static_cast<unsigned int>(event.Code);
        break;
    case ReplayMouseLeft: window.type = sf::Event::MouseLeft; break;
    case ReplayMouseEntered: window.type = sf::Event::MouseEntered; break;
    default: window.type = sf::Event::Closed; break;
    }
    return window;
}

// For example, W and D held with the right button down give Keys = ReplayKeyW | ReplayKeyD and
// Buttons = ReplayButtonRight.
ReplayInput NoteInput(const InputState& input)
{
    ReplayInput recorded;
    for (const PolledKey& polled : PolledKeys)
        if (input.IsKeyDown(polled.Key))
            recorded.Keys |= polled.Bit;
    recorded.Buttons = static_cast<std::uint8_t>((input.IsMouseButtonDown(sf::Mouse::Left) ? ReplayButtonLeft : 0) |
                                                 (input.IsMouseButtonDown(sf::Mouse::Right) ? ReplayButtonRight : 0));
    recorded.MouseX = input.GetMouseX();
    recorded.MouseY = input.GetMouseY();
    return recorded;
}

void SetInput(const ReplayInput& recorded, InputState& input)
{
    // Releasing everything first keeps a key outside PolledKeys from staying down from the
    // viewer's own input or an earlier frame.
    input.ReleaseAll();
    for (const PolledKey& polled : PolledKeys)
        input.SetKey(polled.Key, (recorded.Keys & polled.Bit) != 0);
    input.SetMouseButton(sf::Mouse::Left, (recorded.Buttons & ReplayButtonLeft) != 0);
    input.SetMouseButton(sf::Mouse::Right, (recorded.Buttons & ReplayButtonRight) != 0);
    input.SetMousePosition(recorded.MouseX, recorded.MouseY);
}

// Once a digest has been kept, an unchanged digest is never kept again, even after a long stretch
// of play.
bool KeepsStateDigest(const std::optional<std::uint64_t>& kept, std::uint64_t digest, bool paused,
                      double playSinceKept)
{
    return !kept || (digest != *kept && (paused || playSinceKept >= ReplayDigestSeconds));
}

std::uint32_t PlayMillisecondsOf(double seconds)
{
    // Rounds by adding 0.5 before truncating and clamps at the largest uint32 so a huge value
    // cannot wrap: 0.0166 s gives 16.6 + 0.5 = 17.1, which becomes 17 ms.
    return static_cast<std::uint32_t>(std::min(seconds * 1000.0 + 0.5, 4294967295.0));
}

// Only exactly "0" turns recording off, so a mistyped value leaves it on but is reported.
bool RecordingWanted(const char* value, std::ostream& report)
{
    if (!value || std::strcmp(value, "1") == 0)
        return true;
    if (std::strcmp(value, "0") == 0)
        return false;
    report << "BRIMOLUND_RECORD=\"" << value << "\" is neither 0 nor 1: matches are recorded" << std::endl;
    return true;
}

// Only this constructor consults BRIMOLUND_RECORD; the empty path tells Start to use the replay
// folder, and Writer is default-constructed.
MatchRecorder::MatchRecorder(const std::string& map, float startX, float startZ) : Report(std::cerr)
{
    if (RecordingWanted(std::getenv("BRIMOLUND_RECORD"), Report))
        Start(map, startX, startZ, {});
}

// Always tries to record, whatever BRIMOLUND_RECORD says.
MatchRecorder::MatchRecorder(const std::string& map, float startX, float startZ, const std::string& path,
                             std::size_t maxBytes)
    : Report(std::cerr), Writer(std::cerr, maxBytes)
{
    Start(map, startX, startZ, path);
}

// An empty map returns before anything is opened, so Writer never starts recording and Frame and
// Finish then do nothing.
bool MatchRecorder::Start(const std::string& map, float startX, float startZ, const std::string& path)
{
    if (map.empty())
        return false;
    ReplayHeader header;
    header.GameVersion = BRIMOLUND_VERSION;
    header.Build = ThisBuild();
    header.Map = map;
    // Wall-clock seconds since the epoch, as std::time gives them.
    header.StartTime = static_cast<std::int64_t>(std::time(nullptr));
    header.StartX = startX;
    header.StartZ = startZ;
    const ReplayStart start = CaptureMatchStart();
    return path.empty() ? Writer.OpenInReplayFolder(header, start) : Writer.Open(path, header, start);
}

ReplayStart CaptureMatchStart()
{
    ReplayStart start;
    CaptureWorldStart(start);
    start.Camera = RecordedCamera(SceneCamera);
    return start;
}

// Window events come first and place events after; ReadRecordedFrame splits them apart again by
// type, not by position.
ReplayFrame FrameRecord(const FrameDone& done)
{
    ReplayFrame frame;
    frame.FrameSeconds = done.FrameSeconds;
    frame.Humans = done.Read.Humans;
    frame.Inputs = done.Read.Inputs;
    for (const sf::Event& event : done.Events.Handled)
        frame.Events.push_back(ToReplayEvent(event));
    frame.Events.insert(frame.Events.end(), done.Read.PlaceEvents.begin(), done.Read.PlaceEvents.end());
    frame.Randoms = done.Randoms;
    return frame;
}

// Appends to read's lists without clearing them; place events are routed by type and every other
// event goes through ToWindowEvent.
void ReadRecordedFrame(const ReplayFrame& frame, FrameRead& read)
{
    for (const ReplayEvent& event : frame.Events) {
        if (event.Type == ReplayPlacePause || event.Type == ReplayPlaceAway)
            read.PlaceEvents.push_back(event);
        else
            read.Events.push_back(ToWindowEvent(event));
    }
    read.WindowHasFocus = false;
    read.Humans = frame.Humans;
    read.Inputs = frame.Inputs;
}

bool MatchRecorder::Frame(const FrameDone& done)
{
    if (!Writer.Recording() || Finished)
        return true;
    ReplayFrame frame = FrameRecord(done);
    const bool paused = done.Events.Paused;
    // Play time builds up only in unpaused frames, so a pause advances neither the digest
    // schedules nor the end record's play time.
    if (!paused) {
        PlaySeconds += static_cast<double>(done.FrameSeconds);
        PlaySinceDigest += static_cast<double>(done.FrameSeconds);
        PlaySinceWorldDigest += static_cast<double>(done.FrameSeconds);
    }
    // The combatants' digest at most every ReplayDigestSeconds of play, and
    // once in a pause if the state differs from the last one kept; so a long
    // pause reads nothing new and costs one run.
    const MatchCombatants& c = done.Combatants;
    // The digest is computed every frame, because KeepsStateDigest must compare it with the last
    // one kept even when it is not stored.
    const std::uint64_t digest = FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
    if (KeepsStateDigest(KeptDigest, digest, paused, PlaySinceDigest)) {
        frame.StateDigest = digest;
        KeptDigest = digest;
        PlaySinceDigest = 0.0;
    }
    // World digests are taken only during play and are never taken in a paused frame.
    if (!paused && PlaySinceWorldDigest >= ReplayWorldDigestSeconds) {
        frame.WorldDigest = WorldDigest();
        PlaySinceWorldDigest = 0.0;
    }
    // The paused flag is handed on with the frame, and the reader checks that only paused frames
    // are run together.
    Writer.AddFrame(frame, paused);
    // Checked after the frame is added, so that frame stays in the recording; Finish then sets
    // Finished, and later frames return early while the match goes on.
    if (Writer.NearlyFull()) {
        Report << "Replay \"" << Writer.Path() << "\" is full: it ends at frame " << Writer.FramesAdded()
               << " and the match goes on unrecorded" << std::endl;
        Finish(ReplayFull, c);
    }
    return true;
}

// The end digests are computed afresh from the combatants and the world, not taken from
// KeptDigest.
ReplayEnd MatchRecorder::EndOf(int ending, const MatchCombatants& c) const
{
    ReplayEnd end;
    end.Ending = static_cast<std::int8_t>(ending);
    end.PlayMilliseconds = PlayMillisecondsOf(PlaySeconds);
    end.StateDigest = FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
    end.WorldDigest = WorldDigest();
    return end;
}

// A second call, or one after ReplayFull, does nothing, so the first ending passed is the one
// recorded.
void MatchRecorder::Finish(int ending, const MatchCombatants& combatants)
{
    if (!Writer.Recording() || Finished)
        return;
    Finished = true;
    Writer.Finish(EndOf(ending, combatants));
}
