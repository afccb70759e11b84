#include "match/MatchRecorder.h"

#include "match/Camera.h"
#include "match/MatchCombatants.h"
#include "platform/GameRandom.h"
#include "platform/InputState.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"

#include <ctime>

namespace {

// The keys a match polls, with their bits in a recorded frame.
struct PolledKey {
    sf::Keyboard::Key Key;
    std::uint8_t Bit;
};
constexpr PolledKey PolledKeys[] = {
    {sf::Keyboard::W, ReplayKeyW}, {sf::Keyboard::A, ReplayKeyA},  {sf::Keyboard::S, ReplayKeyS},
    {sf::Keyboard::D, ReplayKeyD}, {sf::Keyboard::F1, ReplayKeyF1},
};

ReplayCamera RecordedCamera(const Camera& camera)
{
    return {camera.Eye.x,    camera.Eye.y,    camera.Eye.z, camera.Centre.x, camera.Centre.y, camera.Centre.z,
            camera.Up.x,     camera.Up.y,     camera.Up.z,  camera.FocusX,   camera.FocusZ};
}

}  // namespace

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

ReplayEvent ToReplayEvent(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::KeyPressed: return {ReplayKeyPressed, static_cast<std::int32_t>(event.key.code)};
    case sf::Event::LostFocus: return {ReplayLostFocus, 0};
    case sf::Event::GainedFocus: return {ReplayGainedFocus, 0};
    case sf::Event::Resized: return {ReplayResized, static_cast<std::int32_t>(event.size.width)};
    case sf::Event::MouseLeft: return {ReplayMouseLeft, 0};
    case sf::Event::MouseEntered: return {ReplayMouseEntered, 0};
    default: return {ReplayClosed, 0};
    }
}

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

void NoteFrameInput(const InputState& input, ReplayFrame& frame)
{
    frame.Keys = 0;
    for (const PolledKey& polled : PolledKeys)
        if (input.IsKeyDown(polled.Key))
            frame.Keys |= polled.Bit;
    frame.Buttons = static_cast<std::uint8_t>((input.IsMouseButtonDown(sf::Mouse::Left) ? ReplayButtonLeft : 0) |
                                              (input.IsMouseButtonDown(sf::Mouse::Right) ? ReplayButtonRight : 0));
    frame.MouseX = input.GetMouseX();
    frame.MouseY = input.GetMouseY();
}

void SetFrameInput(const ReplayFrame& frame, InputState& input)
{
    input.ReleaseAll();
    for (const PolledKey& polled : PolledKeys)
        input.SetKey(polled.Key, (frame.Keys & polled.Bit) != 0);
    input.SetMouseButton(sf::Mouse::Left, (frame.Buttons & ReplayButtonLeft) != 0);
    input.SetMouseButton(sf::Mouse::Right, (frame.Buttons & ReplayButtonRight) != 0);
    input.SetMousePosition(frame.MouseX, frame.MouseY);
}

MatchRecorder::MatchRecorder(const std::string& map, float startX, float startZ)
{
    Start(map, startX, startZ, {});
}

MatchRecorder::MatchRecorder(const std::string& map, float startX, float startZ, const std::string& path)
{
    Start(map, startX, startZ, path);
}

bool MatchRecorder::Start(const std::string& map, float startX, float startZ, const std::string& path)
{
    if (map.empty())
        return false;
    ReplayHeader header;
    header.GameVersion = BRIMOLUND_VERSION;
    header.Build = ThisBuild();
    header.Map = map;
    header.StartTime = static_cast<std::int64_t>(std::time(nullptr));
    header.StartX = startX;
    header.StartZ = startZ;
    ReplayStart start;
    CaptureWorldStart(start);
    start.Camera = RecordedCamera(SceneCamera);
    const bool open = path.empty() ? Writer.OpenInReplayFolder(header, start) : Writer.Open(path, header, start);
    if (open) {
        RandomDrawn = [this](int value) { Frame.Randoms.push_back(static_cast<std::int32_t>(value)); };
        Hooked = true;
    }
    return open;
}

MatchRecorder::~MatchRecorder()
{
    if (Hooked)
        RandomDrawn = nullptr;
}

void MatchRecorder::BeginFrame() { Frame = ReplayFrame(); }

void MatchRecorder::NoteEvents(const std::vector<sf::Event>& handled)
{
    for (const sf::Event& event : handled)
        if (Frame.Events.size() < MaxReplayEventsPerFrame)
            Frame.Events.push_back(ToReplayEvent(event));
}

void MatchRecorder::NoteInput(const InputState& input) { NoteFrameInput(input, Frame); }

void MatchRecorder::EndFrame(float frameSeconds, const MatchCombatants& combatants)
{
    if (!Writer.Recording())
        return;
    Frame.FrameSeconds = frameSeconds;
    Frame.StateDigest = FrameStateDigest(combatants.ThePlayer, combatants.Bot1, combatants.Bot2, combatants.Bot3,
                                         combatants.WinTimer);
    SecondsSinceWorldDigest += static_cast<double>(frameSeconds);
    if (SecondsSinceWorldDigest >= WorldDigestSeconds) {
        Frame.WorldDigest = WorldDigest();
        SecondsSinceWorldDigest = 0.0;
    }
    Writer.AddFrame(Frame);
}

void MatchRecorder::Finish(int winner)
{
    if (!Writer.Recording() || Finished)
        return;
    Finished = true;
    Writer.Finish(static_cast<std::int8_t>(winner), WorldDigest());
}
