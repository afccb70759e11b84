#include "match/NetMatch.h"

#include "match/BloomEffect.h"
#include "match/FrameClock.h"
#include "match/GuestLedger.h"
#include "match/Match.h"
#include "match/MatchLoop.h"
#include "match/MatchRecorder.h"
#include "match/OwnMoments.h"
#include "match/Rollback.h"
#include "match/WindowPresence.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "replay/FrameCoding.h"
#include "replay/ReplayRecords.h"
#include "replay/StateDigest.h"

#include <algorithm>
#include <deque>
#include <iostream>
#include <limits>
#include <variant>

NetMatchFigures LastNetMatchFigures;

namespace {

// A match without a map's name (a test's) is still named on the wire.
constexpr const char* UnnamedMatch = "match";
// The newest moments a place's relay carries.
constexpr std::size_t RelayedPerPlace = 3;
// Moments older than this are no longer relayed: the certain frames have them.
constexpr MatchMicros RelayedFor = 1000000;

constexpr MatchMicros EarliestStamp = std::numeric_limits<MatchMicros>::min();

std::uint8_t Bit(int place) { return static_cast<std::uint8_t>(1u << place); }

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
        sent.StateDigest = StateDigestOf(Roll.Live);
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
            peers.Clock = StampOf(Now);
            peers.Received = StampOf(Ledger.Received(place));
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

