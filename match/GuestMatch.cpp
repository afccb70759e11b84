#include "match/NetMatch.h"

#include "match/BloomEffect.h"
#include "match/FrameClock.h"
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
#include <chrono>
#include <deque>
#include <iostream>
#include <variant>

namespace {

// What a guest holds of the host's certain frames not yet played: minutes
// of frames; more is a host sending faster than any match plays.
constexpr std::size_t MaxQueuedFrameBytes = 8u << 20;
// The most certain frames a guest plays in one pass: the window answers
// while a guest far behind catches up.
constexpr std::size_t MostCertainPerPass = 600;
// A guest whose certain frames lag the host's clock by more than this
// cannot catch up in any useful time: it leaves, saying so.
constexpr MatchMicros MaxBehindMicros = 10000000;

std::uint8_t Bit(int place) { return static_cast<std::uint8_t>(1u << place); }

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
        told.Through = StampOf(Now);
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
        const bool same = !frame.StateDigest || *frame.StateDigest == StateDigestOf(match);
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
