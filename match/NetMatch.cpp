#include "match/NetMatch.h"

#include "match/BloomEffect.h"
#include "match/FrameClock.h"
#include "match/GuestLedger.h"
#include "match/Match.h"
#include "match/MatchLoop.h"
#include "match/MatchRecorder.h"
#include "match/Rollback.h"
#include "match/WindowPresence.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "replay/FrameCoding.h"
#include "replay/ReplayRecords.h"
#include "replay/StateDigest.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iostream>
#include <limits>
#include <variant>

NetMatchFigures LastNetMatchFigures;

namespace {

// A match without a map's name (a test's) is still named on the wire.
constexpr const char* UnnamedMatch = "match";
// What a guest holds of the host's certain frames not yet played: minutes
// of frames; more is a host sending faster than any match plays.
constexpr std::size_t MaxQueuedFrameBytes = 8u << 20;
// The most certain frames a guest plays in one pass: the window answers
// while a guest far behind catches up.
constexpr std::size_t MostCertainPerPass = 600;
// A guest whose certain frames lag the host's clock by more than this
// cannot catch up in any useful time: it leaves, saying so.
constexpr MatchMicros MaxBehindMicros = 10000000;
// The newest moments a place's relay carries.
constexpr std::size_t RelayedPerPlace = 3;
// Moments older than this are no longer relayed: the certain frames have them.
constexpr MatchMicros RelayedFor = 1000000;

constexpr MatchMicros EarliestStamp = std::numeric_limits<MatchMicros>::min();

std::uint8_t Bit(int place) { return static_cast<std::uint8_t>(1u << place); }

std::uint64_t StateOf(const Match& match)
{
    const MatchCombatants& c = match.Combatants;
    return FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
}

std::uint64_t Stamp(MatchMicros at)
{
    return static_cast<std::uint64_t>(std::clamp<MatchMicros>(at, 0, static_cast<MatchMicros>(MaxNetStamp) - 1));
}

// What the sinks and the recorder are told of a frame the match just
// stepped.
FrameDone DoneOf(const Match& match, int frame, const FrameRead& read, float seconds)
{
    return FrameDone{frame, read, seconds, match.Events, match.Combatants, match.Line, match.Over, match.Randoms};
}

// A person's own moment of a frame, when it says anything new: the input
// changed (the pointer only while the fire button is held: it aims nothing
// otherwise), or the window's pause keys were pressed, or it lost the
// keyboard.
class OwnMoments {
public:
    std::optional<NetMoment> Note(MatchMicros at, const ReplayInput& input, int presses, bool away)
    {
        const bool aiming = (input.Buttons & ReplayButtonLeft) != 0;
        const bool changed = !Noted || input.Keys != Last.Keys || input.Buttons != Last.Buttons ||
                             (aiming && (input.MouseX != Last.MouseX || input.MouseY != Last.MouseY));
        if (!changed && presses == 0 && !away)
            return std::nullopt;
        Noted = true;
        Last = input;
        NetMoment moment;
        moment.Stamp = Stamp(at);
        moment.Input = input;
        moment.PausePresses = static_cast<std::uint8_t>(std::min<int>(presses, MaxNetPausePresses));
        moment.Away = away;
        return moment;
    }

private:
    bool Noted = false;
    ReplayInput Last;
};

// Whether this frame's window events leave the window without the keyboard
// (its last focus event a loss that holds): the screen's player went away.
bool WentAway(const std::vector<sf::Event>& events, bool hasFocus)
{
    bool lost = false;
    for (const sf::Event& event : events) {
        if (event.type == sf::Event::LostFocus)
            lost = true;
        else if (event.type == sf::Event::GainedFocus)
            lost = false;
    }
    return lost && !hasFocus;
}

// P, Space and Escape: the match's pause keys.
int PauseKeys(const std::vector<sf::Event>& events)
{
    int presses = 0;
    for (const sf::Event& event : events)
        presses += event.type == sf::Event::KeyPressed &&
                   (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space ||
                    event.key.code == sf::Keyboard::Escape);
    return presses;
}

// ---------------------------------------------------------------------------
// The host.

// The host's side of a match: its own frames are the match's frames; each
// is certain once its guests' moments up to its start are in (or the window
// has passed), and then recorded and sent. Until then each frame runs with
// every guest's input as last known, and runs again whenever a guest's
// moments change what it should have read.
class HostSession {
public:
    HostSession(NetHost& host, Match& match, MatchRecorder& recorder) : Host(host), Roll(match), Recorder(recorder)
    {
        for (int place = 1; place < ReplaySeats; ++place)
            if (Host.Seats().Plays(place))
                Humans |= Bit(place);
    }

    std::uint8_t Guests() const { return static_cast<std::uint8_t>(Humans & ~1u); }

    // The frame source's read: the host's window, the guests' moments, the
    // frames that became certain stepped and sent, the rest run again when
    // they read otherwise now; then the live frame's read.
    bool Read(FrameRead& read)
    {
        if (Ended)
            return false;
        if (!MainWindowOpen()) {
            Close();
            return false;
        }
        DrainMatchEvents(read.Events);
        read.WindowHasFocus = MatchWindowHasFocus();
        for (const sf::Event& event : read.Events)
            Presence.Apply(event);
        read.Inputs[0] = NoteInput(*GameInput);
        if (const auto moment = Own.Note(Now, read.Inputs[0], PauseKeys(read.Events),
                                         WentAway(read.Events, read.WindowHasFocus)))
            HostMoments.Add(*moment);
        TakeGuests();
        Settle(false);
        if (Ended)
            return false;
        read.Humans = Humans;
        Ledger.Fill(read, Pending.empty() ? EarliestStamp : Pending.back().Start, Now);
        read.PlayerThere = Presence.PlayerThere();
        read.Predicted = true;
        // Out before the picture: the guests see the host's hands a frame
        // sooner.
        SendPeers();
        return true;
    }

    float Seconds() { return Clock.Restart(); }

    // The sink: the live frame just played joins the uncertain ones.
    bool Played(const FrameDone& done)
    {
        Pending.push_back(Uncertain{done.Read, done.FrameSeconds, Now});
        Roll.Stepped(Now, Now);
        Now += MicrosOf(done.FrameSeconds);
        ++LastNetMatchFigures.Frames;
        if (MatchTestSeams.Played)
            MatchTestSeams.Played(Roll.Live);
        return true;
    }

    // The end: every frame certain, the End sent.
    void Close()
    {
        if (Ended)
            return;
        Settle(true);
        End();
    }

    int Ending() const { return MatchEnding(Roll.Live); }

private:
    struct Uncertain {
        FrameRead Read;  // as it last ran
        float Seconds = 0.0f;
        MatchMicros Start = 0;
    };
    void TakeGuests()
    {
        for (const NetEvent& event : Host.Poll()) {
            const int place = event.Seat;
            if (place < 1 || place >= ReplaySeats || !(Humans & Bit(place)))
                continue;  // not one of this match's guests (a newcomer waits for the next)
            if (event.Kind == NetEventKind::Left) {
                // Its bot plays on from the next frame.
                Humans &= static_cast<std::uint8_t>(~Bit(place));
            } else if (event.Kind == NetEventKind::Message) {
                if (const NetInput* input = std::get_if<NetInput>(&event.Message))
                    Ledger.Take(place, *input);
            }
        }
    }

    // Guests gone are waited for no longer.
    bool IsCertain(const Uncertain& frame, bool closing) const
    {
        return closing ||
               FrameCertain(frame.Start, Now, Pending.size(),
                            Ledger.AllIn(static_cast<std::uint8_t>(frame.Read.Humans & Humans), frame.Start));
    }

    // Makes certain what can be, and runs again what reads otherwise now.
    void Settle(bool closing)
    {
        std::size_t certain = 0;
        while (certain < Pending.size() && IsCertain(Pending[certain], closing))
            ++certain;
        bool changed = false;
        MatchMicros after = EarliestStamp;
        for (Uncertain& frame : Pending) {
            FrameRead now = frame.Read;
            Ledger.Fill(now, after, frame.Start);
            changed = changed || now.Inputs != frame.Read.Inputs || !SamePlaceEvents(now, frame.Read);
            frame.Read = std::move(now);
            after = frame.Start;
        }
        if (certain == 0 && !changed)
            return;
        if (certain == 1 && Pending.size() == 1 && !changed) {
            // The live match is the certain state already.
            Roll.TakeAsBase(Pending.front().Seconds);
            Record(Pending.front());
            Pending.pop_front();
            if (Roll.Live.Over)
                End();
            return;
        }
        for (std::size_t i = 0; i < Pending.size(); ++i) {
            const Uncertain& frame = Pending[i];
            if (i < certain) {
                Roll.Confirm(frame.Read, frame.Seconds, frame.Read.PlayerThere.value_or(true), Now);
                Record(frame);
                if (Roll.Live.Over)
                    break;
            } else {
                Roll.Ahead(frame.Read, frame.Seconds, frame.Read.PlayerThere.value_or(true), frame.Start, Now);
            }
        }
        const bool over = Roll.Live.Over && !Roll.Past;
        Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(std::min(certain, Pending.size())));
        if (over) {
            Pending.clear();
            End();
        }
    }

    static bool SamePlaceEvents(const FrameRead& a, const FrameRead& b)
    {
        if (a.PlaceEvents.size() != b.PlaceEvents.size())
            return false;
        for (std::size_t i = 0; i < a.PlaceEvents.size(); ++i)
            if (a.PlaceEvents[i].Type != b.PlaceEvents[i].Type || a.PlaceEvents[i].Code != b.PlaceEvents[i].Code)
                return false;
        return true;
    }

    // A frame just made certain (the live match holds the state it left):
    // recorded and sent with its digest; the moments it spent are spent.
    void Record(const Uncertain& frame)
    {
        const FrameDone done = DoneOf(Roll.Live, static_cast<int>(CertainCount), frame.Read, frame.Seconds);
        Recorder.Frame(done);
        ReplayFrame sent = FrameRecord(done);
        sent.StateDigest = StateOf(Roll.Live);
        const std::vector<std::uint8_t> body = EncodeLoneFrame(sent);
        if (!body.empty() && body.size() <= MaxNetFrameBody)
            Host.Broadcast(NetFrame{static_cast<std::uint32_t>(CertainCount), body});
        else
            std::cerr << "brimolund: frame " << CertainCount << " is too large to send; the guests will leave" << std::endl;
        ++CertainCount;
        ++LastNetMatchFigures.Certain;
        Ledger.Spend(frame.Start);
        HostMoments.Spend(frame.Start - RelayedFor);
    }

    void End()
    {
        if (Ended)
            return;
        Ended = true;
        Roll.ToBase();
        LastNetMatchFigures.Rollbacks = Roll.Rollbacks;
        LastNetMatchFigures.FramesRerun = Roll.FramesRerun;
        Host.Broadcast(NetEnd{static_cast<std::int8_t>(MatchEnding(Roll.Live)), WorldDigest()});
    }

    // Each guest: the host's clock, what it has of the guest's moments, the
    // other places' newest moments.
    void SendPeers()
    {
        for (int place = 1; place < ReplaySeats; ++place) {
            if (!(Humans & Bit(place)))
                continue;
            NetPeers peers;
            peers.Clock = Stamp(Now);
            peers.Received = Stamp(Ledger.Received(place));
            for (int other = 0; other < ReplaySeats; ++other) {
                if (other == place || (other > 0 && !(Humans & Bit(other))))
                    continue;
                const std::deque<NetMoment>& kept = other == 0 ? HostMoments.Kept() : Ledger.Moments(other).Kept();
                const std::size_t from = kept.size() > RelayedPerPlace ? kept.size() - RelayedPerPlace : 0;
                for (std::size_t i = from; i < kept.size(); ++i)
                    if (static_cast<MatchMicros>(kept[i].Stamp) > Now - RelayedFor &&
                        peers.Moments.size() < MaxNetPeerEntries)
                        peers.Moments.push_back(NetPlaceMoment{static_cast<std::uint8_t>(other), kept[i]});
            }
            Host.Send(place, peers);
        }
    }

    NetHost& Host;
    Rollback Roll;
    MatchRecorder& Recorder;
    FrameClock Clock;
    WindowPresence Presence;  // the host's own window, for its view
    OwnMoments Own;
    PlaceMoments HostMoments;
    GuestLedger Ledger;
    std::deque<Uncertain> Pending;
    std::uint8_t Humans = 1;
    MatchMicros Now = 0;  // the start of the live frame
    std::uint64_t CertainCount = 0;
    bool Ended = false;
};

}  // namespace

void RunHostedMatch(NetHost& host, float startX, float startZ, const std::string& recordAs)
{
    LastNetMatchFigures = {};
    const std::string map = ValidReplayMapName(recordAs) ? recordAs : UnnamedMatch;
    host.Serve();
    Match match(startX, startZ);
    host.Serve();
    BloomEffect bloom(MatchEffectFile);
    host.Serve();
    if (MatchTestSeams.AfterSetUp)
        MatchTestSeams.AfterSetUp(match.Combatants);
    MatchRecorder recorder(recordAs, startX, startZ);
    host.Serve();
    NetStart start{map, startX, startZ, EncodeStart(CaptureMatchStart()), GameRandom.State};
    if (start.State.empty() || start.State.size() > MaxNetStartState)
        std::cerr << "brimolund: the match's start could not be sent to the guests; they wait for the next"
                  << std::endl;
    else
        host.Broadcast(start);
    HostSession session(host, match, recorder);
    FrameSource source{[&session](FrameRead& read) { return session.Read(read); },
                       [&session] { return session.Seconds(); }};
    FrameView view{&bloom, true, nullptr, MatchTestSeams.BeforePresent};
    std::vector<FrameSink> sinks{[&session](const FrameDone& done) { return session.Played(done); }};
    for (FrameSink& sink : MatchTestSinks())
        sinks.push_back(std::move(sink));
    PlayMatchFrames(match, source, sinks, &view);
    session.Close();
    recorder.Finish(session.Ending(), match.Combatants);
}

namespace {

// ---------------------------------------------------------------------------
// A guest.

// The screen's line for a link that ended, by why.
std::string LinkLostLine(NetLeaveReason why)
{
    switch (why) {
    case NetLeaveReason::Closed:
    case NetLeaveReason::Left: return "The host has left the game.";
    case NetLeaveReason::TimedOut: return "The host stopped answering: the link was lost.";
    case NetLeaveReason::Malformed: return "The host sent what this game cannot read: it left.";
    case NetLeaveReason::Behind: return "This game fell too far behind the host's: it left.";
    case NetLeaveReason::Diverged: return "This game's match differed from the host's: it left.";
    }
    return "The host has left the game.";
}

// A guest's side of a match: the host's certain frames played as they come
// onto the certain state, compared and recorded; the guest's own frames
// since then played ahead, its own hands as they were in each, the others'
// as last known, and run again whenever something certain or relayed
// arrives.
class GuestSession {
public:
    GuestSession(NetGuest& guest, Match& match, MatchRecorder& recorder)
        : Guest(guest), Roll(match), Recorder(recorder), Place(guest.Seat())
    {
    }

    bool Read(FrameRead& read)
    {
        std::vector<sf::Event> window;
        const int presses = DrainMatchEvents(window);
        for (const sf::Event& event : window)
            Presence.Apply(event);
        if (!MainWindowOpen())
            return Over(GuestMatchEnd::WindowClosed, {});
        TellHost(presses, WentAway(window, MatchWindowHasFocus()));
        const bool news = TakeNetwork();
        if (Outcome)
            return false;
        const bool certain = PlayCertain();
        if (Outcome)
            return false;
        if (Queue.empty() && (HostEnd || HostGone))
            return Finish();
        if (HostNow() - Roll.BaseClock > MaxBehindMicros) {
            Guest.Send(NetBye{NetByeReason::Left});
            return Over(GuestMatchEnd::Behind, "This game fell too far behind the host's: it left.");
        }
        if (certain || news)
            PlayAhead();
        // Too far ahead of what is certain: hold the picture until the
        // host's frames come.
        if (Now - Roll.BaseClock > MaxAheadMicros) {
            read.Hold = true;
            read.Events = std::move(window);
            Clock.Restart();
            return true;
        }
        read = ReadAt(LiveOwn, Pending.empty() ? Roll.BaseClock : Pending.back().Start, Now);
        read.PlayerThere = Presence.PlayerThere();
        read.Predicted = true;
        return true;
    }

    // The frame's duration: as measured, nudged towards the host's clock.
    float Seconds()
    {
        const float measured = Clock.Restart();
        LiveSeconds = measured + static_cast<float>(ClockCorrection(MicrosOf(measured))) * 1e-6f;
        return LiveSeconds;
    }

    bool Played(const FrameDone&)
    {
        Pending.push_back(OwnFrame{LiveOwn, LiveSeconds, Now, Presence.PlayerThere()});
        Roll.Stepped(Now, Now);
        Now += MicrosOf(LiveSeconds);
        ++LastNetMatchFigures.Frames;
        if (MatchTestSeams.Played)
            MatchTestSeams.Played(Roll.Live);
        return true;
    }

    // The state to finish the recording with: the certain one.
    void Settle() { Roll.ToBase(); }

    std::optional<GuestMatchEnd> Outcome;
    std::string Line;
    std::optional<NetEnd> HostEnd;
    std::optional<NetLobby> Lobby;
    bool HostGone = false;

private:
    // The guest's own part of a frame: its input and its presses.
    struct OwnPart {
        ReplayInput Input;
        bool Pause = false;
        bool Away = false;
    };
    struct OwnFrame {
        OwnPart Own;
        float Seconds = 0.0f;
        MatchMicros Start = 0;
        bool PlayerThere = true;
    };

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

    // The guest's own moment, and every moment the host has not said it
    // has, sent.
    void TellHost(int presses, bool away)
    {
        ReplayInput input = NoteInput(*GameInput);
        input.MouseX = std::clamp(input.MouseX, -MaxNetPointer, MaxNetPointer);
        input.MouseY = std::clamp(input.MouseY, -MaxNetPointer, MaxNetPointer);
        const bool newlyAway = away && !WasAway;
        WasAway = away;
        LiveOwn = OwnPart{input, presses > 0, newlyAway};
        if (const auto moment = Own.Note(Now, input, presses, newlyAway))
            Unsaid.push_back(*moment);
        NetInput told;
        told.Through = Stamp(Now);
        for (const NetMoment& moment : Unsaid) {
            if (told.Moments.size() == MaxNetInputEntries) {
                told.Through = told.Moments.back().Stamp;
                break;
            }
            told.Moments.push_back(moment);
        }
        Guest.Send(told);
    }

    // What the host sent; true when a relayed moment may change what the
    // frames ahead read.
    bool TakeNetwork()
    {
        bool news = false;
        for (const NetEvent& event : Guest.Poll()) {
            if (event.Kind == NetEventKind::Left || event.Kind == NetEventKind::Refused) {
                HostGone = true;
                GoneLine = LinkLostLine(event.Why);
                continue;
            }
            if (event.Kind != NetEventKind::Message)
                continue;
            if (const NetFrame* frame = std::get_if<NetFrame>(&event.Message)) {
                ReplayFrame decoded;
                const std::string problem = DecodeLoneFrame(frame->Body.data(), frame->Body.size(), decoded);
                if (!problem.empty()) {
                    Guest.Send(NetBye{NetByeReason::Left});
                    return Over(GuestMatchEnd::HostLeft, "The host sent a frame this game cannot read (" + problem + ").");
                }
                QueueBytes += frame->Body.size() + sizeof(ReplayFrame);
                if (QueueBytes > MaxQueuedFrameBytes) {
                    Guest.Send(NetBye{NetByeReason::Left});
                    return Over(GuestMatchEnd::Behind, "This game fell too far behind the host's: it left.");
                }
                Queue.push_back(Queued{std::move(decoded), frame->Body.size() + sizeof(ReplayFrame)});
            } else if (const NetPeers* peers = std::get_if<NetPeers>(&event.Message)) {
                news = TakePeers(*peers) || news;
            } else if (const NetEnd* end = std::get_if<NetEnd>(&event.Message)) {
                HostEnd = *end;
            } else if (const NetLobby* lobby = std::get_if<NetLobby>(&event.Message)) {
                Lobby = *lobby;
            }
        }
        return news;
    }

    bool TakePeers(const NetPeers& peers)
    {
        // The host's clock now: as sent, half a round trip ago.
        const MatchMicros rtt = static_cast<MatchMicros>(Guest.RoundTripMs()) * 1000;
        HostClock = static_cast<MatchMicros>(peers.Clock) + rtt / 2;
        HostClockAt = std::chrono::steady_clock::now();
        HostClockKnown = true;
        while (!Unsaid.empty() && Unsaid.front().Stamp <= peers.Received)
            Unsaid.pop_front();
        bool news = false;
        for (const NetPlaceMoment& relayed : peers.Moments) {
            const auto place = static_cast<std::size_t>(relayed.Place);
            const auto stamp = static_cast<MatchMicros>(relayed.Moment.Stamp);
            if (relayed.Place == Place || stamp <= Relayed[place] || stamp <= Roll.BaseClock)
                continue;
            Relayed[place] = stamp;
            Others[place].Add(relayed.Moment);
            news = true;
        }
        return news;
    }

    // The host's clock now, as its last Peers says it (this clock before
    // any came).
    MatchMicros HostNow() const
    {
        if (!HostClockKnown)
            return Now;
        return HostClock + std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - HostClockAt).count();
    }

    // How far to nudge a frame of `measured` microseconds so that the clock
    // meets the host's: a quarter of the gap a frame, at most half the frame
    // either way; a gap of more than a tenth of a second ahead is jumped (a
    // guest whose set-up took longer than the host's).
    MatchMicros ClockCorrection(MatchMicros measured) const
    {
        if (!HostClockKnown)
            return 0;
        const MatchMicros gap = HostNow() - (Now + measured);
        if (gap > 100000)
            return gap;
        return std::clamp<MatchMicros>(gap / 4, -measured / 2, measured / 2);
    }

    // The host's certain frames, onto the certain state; true when any came.
    bool PlayCertain()
    {
        std::size_t played = 0;
        while (!Queue.empty() && played < MostCertainPerPass && !Outcome) {
            const ReplayFrame frame = std::move(Queue.front().Frame);
            QueueBytes -= Queue.front().Bytes;
            Queue.pop_front();
            FrameRead read;
            ReadRecordedFrame(frame, read);
            const MatchMicros start = Roll.BaseClock;
            Roll.Confirm(read, frame.FrameSeconds, Presence.PlayerThere(), Now);
            Compare(frame, read);
            BaseHumans = frame.Humans;
            BaseInputs = frame.Inputs;
            for (PlaceMoments& moments : Others)
                moments.Drop(start);
            ++played;
        }
        if (played == 0)
            return false;
        // The guest's own frames wholly before the certain state are done
        // with; the one it ends inside starts where it ends.
        while (!Pending.empty() && Pending.front().Start + MicrosOf(Pending.front().Seconds) <= Roll.BaseClock)
            Pending.pop_front();
        if (!Pending.empty() && Pending.front().Start < Roll.BaseClock) {
            OwnFrame& first = Pending.front();
            first.Seconds = static_cast<float>(static_cast<double>(first.Start + MicrosOf(first.Seconds) - Roll.BaseClock) * 1e-6);
            first.Start = Roll.BaseClock;
        }
        if (Now < Roll.BaseClock)
            Now = Roll.BaseClock;  // the host is ahead of this clock: catch up
        return true;
    }

    // A certain frame as played here against the host's: the values drawn
    // and the digest; recorded.
    void Compare(const ReplayFrame& frame, const FrameRead& read)
    {
        const Match& match = Roll.Live;
        const bool drew = match.Randoms == frame.Randoms;
        const bool same = !frame.StateDigest || *frame.StateDigest == StateOf(match);
        Recorder.Frame(DoneOf(match, static_cast<int>(CertainPlayed), read, frame.FrameSeconds));
        ++CertainPlayed;
        ++LastNetMatchFigures.Certain;
        if (drew && same)
            return;
        Over(GuestMatchEnd::Diverged, "This game's match differs from the host's (frame " +
                                          std::to_string(CertainPlayed - 1) + "): it left the match.");
        Guest.Send(NetBye{NetByeReason::Diverged});
    }

    // Every frame since the certain state, run again.
    void PlayAhead()
    {
        Roll.ToBase();
        MatchMicros after = Roll.BaseClock;
        for (const OwnFrame& frame : Pending) {
            const FrameRead read = ReadAt(frame.Own, after, frame.Start);
            Roll.Ahead(read, frame.Seconds, frame.PlayerThere, frame.Start, Now);
            after = frame.Start;
        }
    }

    // A frame ahead of the certain state that starts at `start`: the
    // guest's own part, the others' as relayed or last certain.
    FrameRead ReadAt(const OwnPart& own, MatchMicros after, MatchMicros start) const
    {
        FrameRead read;
        read.Humans = static_cast<std::uint8_t>(BaseHumans | Bit(Place));
        for (int place = 0; place < ReplaySeats; ++place) {
            const auto s = static_cast<std::size_t>(place);
            if (place == Place) {
                read.Inputs[s] = own.Input;
                if (own.Pause)
                    read.PlaceEvents.push_back(ReplayEvent{ReplayPlacePause, place});
                if (own.Away)
                    read.PlaceEvents.push_back(ReplayEvent{ReplayPlaceAway, place});
                continue;
            }
            if (!(read.Humans & Bit(place))) {
                read.Inputs[s] = ReplayInput{};
                continue;
            }
            read.Inputs[s] = Others[s].InputAt(start, BaseInputs[s]);
            for (const NetMoment& moment : Others[s].EventsIn(after, start))
                AddMomentEvents(moment, place, read);
        }
        return read;
    }

    bool Finish()
    {
        Roll.ToBase();
        LastNetMatchFigures.Rollbacks = Roll.Rollbacks;
        LastNetMatchFigures.FramesRerun = Roll.FramesRerun;
        if (HostEnd && HostEnd->WorldDigest != WorldDigest())
            return Over(GuestMatchEnd::Diverged,
                        "This game's match differs from the host's (the world at the end): it left the match.");
        // The link over with the match (a host that closed its window sends
        // the End, then leaves): the screen must hear of it.
        if (HostGone)
            return Over(GuestMatchEnd::HostLeft, GoneLine);
        return Over(GuestMatchEnd::Ended, {});
    }

    struct Queued {
        ReplayFrame Frame;
        std::size_t Bytes = 0;
    };

    NetGuest& Guest;
    Rollback Roll;
    MatchRecorder& Recorder;
    const int Place;
    FrameClock Clock;
    WindowPresence Presence;  // this guest's own window, for its view
    OwnMoments Own;
    std::deque<NetMoment> Unsaid;  // own moments the host has not said it has
    bool WasAway = false;
    OwnPart LiveOwn;
    float LiveSeconds = 0.0f;
    std::deque<OwnFrame> Pending;
    std::deque<Queued> Queue;
    std::size_t QueueBytes = 0;
    std::array<PlaceMoments, ReplaySeats> Others;
    std::array<MatchMicros, ReplaySeats> Relayed{-1, -1, -1, -1};
    std::uint8_t BaseHumans = 1;
    std::array<ReplayInput, ReplaySeats> BaseInputs{};
    MatchMicros Now = 0;
    MatchMicros HostClock = 0;
    std::chrono::steady_clock::time_point HostClockAt;
    bool HostClockKnown = false;
    std::uint64_t CertainPlayed = 0;
    std::string GoneLine = "The host has left the game.";
};

}  // namespace

GuestMatchResult RunGuestMatch(NetGuest& guest, const NetStart& start)
{
    LastNetMatchFigures = {};
    ReplayStart world;
    const std::string problem = DecodeStart(start.State.data(), start.State.size(), world);
    if (!problem.empty()) {
        std::cerr << "brimolund: the host's match cannot be set up (" << problem << "); this game leaves" << std::endl;
        guest.Send(NetBye{NetByeReason::Left});
        return {GuestMatchEnd::HostLeft, "The host sent a match this game cannot set up.", std::nullopt};
    }
    // Set-up as the host's: its world, bullets and random sequence, the
    // combatants from the start point, this screen's own camera following
    // the guest's place; the link answered between the steps.
    guest.Serve();
    Match match(start.StartX, start.StartZ, world);
    match.Combatants.OwnPlace = guest.Seat();
    GameRandom.State = start.Random;
    guest.Serve();
    if (MatchTestSeams.AfterSetUp)
        MatchTestSeams.AfterSetUp(match.Combatants);
    BloomEffect bloom(MatchEffectFile);
    guest.Serve();
    MatchRecorder recorder(start.Map, start.StartX, start.StartZ);
    guest.Serve();
    GuestSession session(guest, match, recorder);
    FrameSource source{[&session](FrameRead& read) { return session.Read(read); },
                       [&session] { return session.Seconds(); }};
    FrameView view{&bloom, true, nullptr, nullptr};
    PlayMatchFrames(match, source, {[&session](const FrameDone& done) { return session.Played(done); }}, &view);
    session.Settle();
    const int ending = session.HostEnd ? static_cast<int>(session.HostEnd->Winner) : static_cast<int>(ReplayClosed);
    recorder.Finish(ending >= 0 ? ending : ReplayClosed, match.Combatants);
    const GuestMatchEnd how = session.Outcome.value_or(GuestMatchEnd::Ended);
    return {how, session.Line, session.Lobby};
}
