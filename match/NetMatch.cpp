#include "match/NetMatch.h"

#include "match/BloomEffect.h"
#include "match/FrameLoop.h"
#include "match/MatchCombatants.h"
#include "match/MatchLoop.h"
#include "match/MatchRecorder.h"
#include "match/WindowEvents.h"
#include "platform/Camera.h"
#include "platform/GameRandom.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "replay/FrameCoding.h"
#include "replay/ReplayRecords.h"
#include "replay/StateDigest.h"
#include "replay/WorldStart.h"
#include "world/DerivedMaps.h"

#include <deque>
#include <iostream>
#include <variant>

namespace {

// A match without a map's name (a test's) is still named on the wire.
constexpr const char* UnnamedMatch = "match";
// Frames a guest may hold unplayed before it counts as hopelessly behind:
// a minute at 60 frames a second.
constexpr std::size_t MaxQueuedFrames = 3600;

std::uint8_t Bit(int place) { return static_cast<std::uint8_t>(1u << place); }

bool PauseKey(const ReplayEvent& event)
{
    return event.Type == ReplayKeyPressed &&
           (event.Code == sf::Keyboard::P || event.Code == sf::Keyboard::Space || event.Code == sf::Keyboard::Escape);
}

// The events a guest's match needs of a frame: its pause, nothing else. P,
// Space and Escape each flip the pause, so only the parity of their count
// matters; a focus loss or gain decides whether the frame pauses, so only
// the last one matters, wherever it stands. The host's recording keeps every
// event; the stream keeps the match's course in at most two.
std::vector<ReplayEvent> StreamedEvents(const std::vector<ReplayEvent>& events)
{
    std::vector<ReplayEvent> streamed;
    bool flips = false;
    const ReplayEvent* focus = nullptr;
    for (const ReplayEvent& event : events) {
        flips ^= PauseKey(event);
        if (event.Type == ReplayLostFocus || event.Type == ReplayGainedFocus)
            focus = &event;
    }
    if (flips)
        streamed.push_back(ReplayEvent{ReplayKeyPressed, sf::Keyboard::P});
    if (focus)
        streamed.push_back(*focus);
    return streamed;
}

sf::Event PausePress()
{
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = sf::Keyboard::P;
    return event;
}

std::uint64_t StateOf(const MatchCombatants& c)
{
    return FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
}

// The host's side of a match: the guests seated when it starts play in it;
// each frame their newest input and pause presses come in, and the frame
// goes out to them.
class HostedGuests {
public:
    HostedGuests(NetHost& host, const std::string& map, float startX, float startZ)
        : Host(host), Map(ValidReplayMapName(map) ? map : UnnamedMatch), StartX(startX), StartZ(startZ)
    {
    }

    LiveMatchGuests Hooks()
    {
        return LiveMatchGuests{[this](const MatchCombatants&) { Start(); }, [this](FrameRead& read) { Take(read); },
                               [this](const FrameDone& done) { return Send(done); },
                               [this](int ending, const MatchCombatants&) { End(ending); }};
    }

private:
    void Start()
    {
        NetStart start{Map, StartX, StartZ, EncodeStart(CaptureMatchStart())};
        if (start.State.empty() || start.State.size() > MaxNetStartState) {
            std::cerr << "brimolund: the match's start could not be sent to the guests; they wait for the next"
                      << std::endl;
            return;
        }
        Host.Broadcast(start);
        for (int place = 1; place < ReplaySeats; ++place)
            if (Host.Seats().Plays(place))
                Humans |= Bit(place);
    }

    void Take(FrameRead& read)
    {
        for (const NetEvent& event : Host.Poll()) {
            const int place = event.Seat;
            if (place < 1 || place >= ReplaySeats || !(Humans & Bit(place)))
                continue;  // not one of this match's guests (a newcomer waits for the next)
            if (event.Kind == NetEventKind::Left) {
                Humans &= static_cast<std::uint8_t>(~Bit(place));
                Latest[static_cast<std::size_t>(place)] = ReplayInput{};
            } else if (event.Kind == NetEventKind::Message) {
                if (const NetInput* input = std::get_if<NetInput>(&event.Message)) {
                    Latest[static_cast<std::size_t>(place)] = input->Input;
                    // A guest's P or Space pauses the match for everyone, as
                    // the host's would.
                    for (int press = 0; press < input->PausePresses; ++press)
                        read.Events.push_back(PausePress());
                }
            }
        }
        read.Humans = Humans;
        for (int place = 1; place < ReplaySeats; ++place)
            read.Inputs[static_cast<std::size_t>(place)] = Latest[static_cast<std::size_t>(place)];
    }

    bool Send(const FrameDone& done)
    {
        ReplayFrame frame = FrameRecord(done);
        frame.Events = StreamedEvents(frame.Events);
        frame.StateDigest = StateOf(done.Combatants);
        Host.Broadcast(NetFrame{Frames++, EncodeLoneFrame(frame)});
        return true;
    }

    void End(int ending) { Host.Broadcast(NetEnd{static_cast<std::int8_t>(ending), WorldDigest()}); }

    NetHost& Host;
    std::string Map;
    float StartX = 0.0f;
    float StartZ = 0.0f;
    std::uint8_t Humans = 1;
    std::array<ReplayInput, ReplaySeats> Latest{};
    std::uint32_t Frames = 0;
};

}  // namespace

std::function<void(const FrameDone&)> GuestFrameWatch;

void RunHostedMatch(NetHost& host, float startX, float startZ, const std::string& recordAs)
{
    HostedGuests guests(host, recordAs, startX, startZ);
    RunMatch(startX, startZ, recordAs, guests.Hooks());
}

namespace {

// The host's frames as a guest's frame source, and the guest's own window
// and hands around them: its window's events (every screen's rules; P and
// Space go to the host, which pauses everyone), its input sent every pass,
// the frames played as they come: when several wait, all but the last
// without drawing; when none waits, the picture held.
class GuestFrames {
public:
    explicit GuestFrames(NetGuest& guest) : Guest(guest)
    {
        RandomSource = [this] { return NextRandom(); };
    }
    ~GuestFrames() { RandomSource = nullptr; }
    GuestFrames(const GuestFrames&) = delete;
    GuestFrames& operator=(const GuestFrames&) = delete;

    bool Read(FrameRead& read)
    {
        TakeWindowEvents(read.Events);
        if (!MainWindowOpen())
            return Over(GuestMatchEnd::WindowClosed, {});
        TakeNetwork();
        if (Outcome)
            return false;
        if (Queue.empty()) {
            // Every frame the host sent before it ended or went is played.
            if (Ended || HostGone)
                return false;
            SendInput();
            read.Hold = true;
            return true;
        }
        read.Events.clear();
        Current = std::move(Queue.front());
        Queue.pop_front();
        for (const ReplayEvent& event : Current.Events)
            read.Events.push_back(ToWindowEvent(event));
        read.Humans = Current.Humans;
        read.Inputs = Current.Inputs;
        read.PlayerThere = Presence.PlayerThere();
        read.Draw = Queue.empty();
        Drawn = 0;
        if (read.Draw)
            SendInput();
        return true;
    }

    float Seconds() const { return Current.FrameSeconds; }

    // The sink: the frame just played against the host's.
    bool Compare(const FrameDone& done)
    {
        if (GuestFrameWatch)
            GuestFrameWatch(done);
        ++Applied;
        const bool drew = Drawn == Current.Randoms.size();
        const bool same = !Current.StateDigest || *Current.StateDigest == StateOf(done.Combatants);
        if (drew && same)
            return true;
        Over(GuestMatchEnd::Diverged, "This game's match differs from the host's (frame " +
                                          std::to_string(done.Frame) + "): it left the match.");
        Guest.Send(NetBye{NetByeReason::Diverged});
        return false;
    }

    std::optional<GuestMatchEnd> Outcome;
    std::string Line;
    std::optional<NetEnd> HostEnd;
    std::optional<NetLobby> Lobby;
    bool HostGone = false;  // the link is over: the host left, closed or went silent

private:
    bool Over(GuestMatchEnd how, const std::string& line)
    {
        if (!Outcome) {
            Outcome = how;
            Line = line;
            if (!line.empty())
                std::cerr << "brimolund: " << line << std::endl;
        }
        return false;
    }

    void TakeWindowEvents(std::vector<sf::Event>& taken)
    {
        sf::Event event;
        while (PollMatchEvent(event)) {
            HandleWindowEvent(event);
            Presence.Apply(event);
            taken.push_back(event);
            if (event.type == sf::Event::KeyPressed &&
                (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space) &&
                PausePresses < MaxNetPausePresses)
                ++PausePresses;
        }
    }

    void TakeNetwork()
    {
        for (const NetEvent& event : Guest.Poll()) {
            if (event.Kind == NetEventKind::Left || event.Kind == NetEventKind::Refused) {
                HostGone = true;
                return;
            }
            if (event.Kind != NetEventKind::Message)
                continue;
            if (const NetFrame* frame = std::get_if<NetFrame>(&event.Message)) {
                ReplayFrame decoded;
                const std::string problem = DecodeLoneFrame(frame->Body.data(), frame->Body.size(), decoded);
                if (!problem.empty() || Queue.size() >= MaxQueuedFrames) {
                    Over(GuestMatchEnd::HostLeft, problem.empty() ? "This game fell too far behind the host's."
                                                                  : "The host sent a frame this game cannot read (" +
                                                                        problem + ").");
                    Guest.Send(NetBye{NetByeReason::Left});
                    return;
                }
                Queue.push_back(std::move(decoded));
            } else if (const NetEnd* end = std::get_if<NetEnd>(&event.Message)) {
                HostEnd = *end;
                Ended = true;
            } else if (const NetLobby* lobby = std::get_if<NetLobby>(&event.Message)) {
                Lobby = *lobby;
            }
        }
    }

    void SendInput()
    {
        NetInput input;
        input.AppliedFrame = Applied;
        input.Input = NoteInput(*GameInput);
        input.Input.MouseX = std::clamp(input.Input.MouseX, -MaxNetPointer, MaxNetPointer);
        input.Input.MouseY = std::clamp(input.Input.MouseY, -MaxNetPointer, MaxNetPointer);
        input.PausePresses = PausePresses;
        if (Guest.Send(input))
            PausePresses = 0;
    }

    int NextRandom()
    {
        const std::size_t at = Drawn++;
        return at < Current.Randoms.size() ? static_cast<int>(Current.Randoms[at]) : 0;
    }

    NetGuest& Guest;
    std::deque<ReplayFrame> Queue;
    ReplayFrame Current;
    std::size_t Drawn = 0;
    std::uint32_t Applied = 0;
    std::uint8_t PausePresses = 0;
    bool Ended = false;
    WindowPresence Presence;  // this guest's own window, for its view
};

}  // namespace

GuestMatchResult RunGuestMatch(NetGuest& guest, const NetStart& start)
{
    ReplayStart world;
    const std::string problem = DecodeStart(start.State.data(), start.State.size(), world);
    if (!problem.empty()) {
        std::cerr << "brimolund: the host's match cannot be set up (" << problem << "); this game leaves" << std::endl;
        guest.Send(NetBye{NetByeReason::Left});
        return {GuestMatchEnd::HostLeft, "The host sent a match this game cannot set up.", std::nullopt};
    }
    // Set-up as the host's: its world and bullets, the combatants from the
    // start point, this screen's own camera following the guest's place.
    RestoreWorldStart(world);
    MatchCombatants combatants(start.StartX, start.StartZ);
    combatants.OwnPlace = guest.Seat();
    UpdateExposure();
    UpdateShadows();
    BloomEffect bloom(MatchEffectFile);
    ResetMatchCamera();
    MatchRecorder recorder(start.Map, start.StartX, start.StartZ);
    GuestFrames frames(guest);
    FrameSource source{[&frames](FrameRead& read) { return frames.Read(read); },
                       [&frames] { return frames.Seconds(); }};
    FrameView view{&bloom, true, nullptr, nullptr};
    const MatchFramesResult result = PlayMatchFrames(
        combatants, source, {recorder.Sink(), [&frames](const FrameDone& done) { return frames.Compare(done); }},
        &view);
    const int ending = frames.HostEnd ? frames.HostEnd->Winner : result.Winner >= 0 ? result.Winner : ReplayClosed;
    recorder.Finish(ending >= 0 ? ending : ReplayClosed, combatants);
    if (!frames.Outcome && frames.HostGone) {
        std::cerr << "brimolund: The host has left the game." << std::endl;
        return {GuestMatchEnd::HostLeft, "The host has left the game.", frames.Lobby};
    }
    if (frames.Outcome)
        return {*frames.Outcome, frames.Line, frames.Lobby};
    return {GuestMatchEnd::Ended, {}, frames.Lobby};
}
