#include "match/MatchReplay.h"

#include "combat/Bullet.h"
#include "combat/Figure.h"
#include "combat/Player.h"
#include "match/BloomEffect.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchCombatants.h"
#include "match/MatchLoop.h"
#include "match/MatchRecorder.h"
#include "match/WindowEvents.h"
#include "platform/GameRandom.h"
#include "platform/GameWindow.h"
#include "platform/HudText.h"
#include "platform/SharedObjects.h"
#include "replay/StateDigest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

// A playback says that it is one in the picture's bottom-right corner, out of
// the way of the status lines and the banner.
constexpr const char* ReplayCaption = "Replay";
constexpr unsigned ReplayCaptionSize = 18;
constexpr float ReplayCaptionX = 724.0f;
constexpr float ReplayCaptionY = 572.0f;

// The recording's frames as a frame source. While alive, GameRand gives the
// current frame's recorded values in order (0 past them, which the check
// finds as a different count), and F1 saves nothing (a replay writes
// nothing).
class RecordedFrames {
public:
    explicit RecordedFrames(ReplayReader& reader) : Reader(reader) { PlayerSavesLevel = false; }
    ~RecordedFrames()
    {
        GameRandom.Replayed = nullptr;
        PlayerSavesLevel = true;
    }
    RecordedFrames(const RecordedFrames&) = delete;
    RecordedFrames& operator=(const RecordedFrames&) = delete;

    // The next recorded frame into `read` and GameInput.
    bool Read(FrameRead& read)
    {
        if (!Reader.Next(Current))
            return false;
        ReadRecordedFrame(Current, read);
        SetInput(Current.Inputs[0], *GameInput);
        GameRandom.Replayed = &Current.Randoms;
        GameRandom.Given = 0;
        return true;
    }
    // The frame read last once more, lasting `seconds`: a piece of its run
    // (whose frames read nothing new: no events, no rand(), no digest).
    void Repeat(FrameRead& read, float seconds)
    {
        read.Humans = Current.Humans;
        read.Inputs = Current.Inputs;
        SetInput(Current.Inputs[0], *GameInput);
        Current.FrameSeconds = seconds;
        GameRandom.Given = 0;
    }
    float Seconds() const { return Current.FrameSeconds; }
    const ReplayFrame& Frame() const { return Current; }
    std::size_t RandomsDrawn() const { return GameRandom.Given; }

private:
    ReplayReader& Reader;
    ReplayFrame Current;
};


std::string Describe(const MatchCombatants& c)
{
    auto one = [](const char* name, float x, float y, float z, float health) {
        char part[128];
        std::snprintf(part, sizeof part, "%s at (%.3f, %.3f, %.3f) health %g", name, static_cast<double>(x),
                      static_cast<double>(y), static_cast<double>(z), static_cast<double>(health));
        return std::string(part);
    };
    return one("player", c.ThePlayer.PosX, c.ThePlayer.PosY, c.ThePlayer.PosZ, c.ThePlayer.Health) + "; " +
           one("bot 1", c.Bot1.PosX, c.Bot1.PosY, c.Bot1.PosZ, c.Bot1.Health) + "; " +
           one("bot 2", c.Bot2.PosX, c.Bot2.PosY, c.Bot2.PosZ, c.Bot2.Health) + "; " +
           one("bot 3", c.Bot3.PosX, c.Bot3.PosY, c.Bot3.PosZ, c.Bot3.Health) + "; win timer " +
           std::to_string(c.WinTimer);
}

// What differs between the replayed state and a recorded digest, or "".
std::string StateDifference(std::uint64_t recorded, const MatchCombatants& c)
{
    std::string differs;
    const std::uint64_t digest = FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer);
    if (FrameCombatPart(digest) != FrameCombatPart(recorded))
        differs = "the combatants differ (replayed: " + Describe(c) + ")";
    if (FrameBulletsPart(digest) != FrameBulletsPart(recorded))
        differs += (differs.empty() ? "" : "; ") + std::string("the bullets differ (replayed: ") +
                   std::to_string(BulletList.size()) + " in flight)";
    return differs;
}

// The state digests the recording kept, as the check follows them: the last
// one and the seconds of play since.
struct KeptDigests {
    std::optional<std::uint64_t> State;
    double PlaySince = 0.0;
};

// What differs after a replayed frame, or "" when it is the same. A frame
// without a state digest is held to what its absence says (KeepsStateDigest):
// the state the last digest kept, unless too little play had passed.
std::string FrameDifference(const RecordedFrames& frames, const FrameDone& done, KeptDigests& kept)
{
    const ReplayFrame& frame = frames.Frame();
    const MatchCombatants& c = done.Combatants;
    std::string differs;
    auto add = [&differs](const std::string& what) { differs += (differs.empty() ? "" : "; ") + what; };
    if (frames.RandomsDrawn() != frame.Randoms.size())
        add("the match drew " + std::to_string(frames.RandomsDrawn()) + " values of rand(), the recording " +
            std::to_string(frame.Randoms.size()));
    const bool paused = done.Events.Paused;
    if (!paused)
        kept.PlaySince += static_cast<double>(done.FrameSeconds);
    if (frame.StateDigest) {
        add(StateDifference(*frame.StateDigest, c));
        kept.State = frame.StateDigest;
        kept.PlaySince = 0.0;
    } else if (KeepsStateDigest(kept.State, FrameStateDigest(c.ThePlayer, c.Bot1, c.Bot2, c.Bot3, c.WinTimer), paused,
                                kept.PlaySince)) {
        add(kept.State ? StateDifference(*kept.State, c) : std::string("no state digest kept in the first frame"));
    }
    if (frame.WorldDigest && *frame.WorldDigest != WorldDigest())
        add("the world differs");
    if (!differs.empty() && differs.front() == ';')
        differs.erase(0, 2);
    return differs;
}

// The recording's end against the replayed match's: its winner, its play
// (paused frames not counted), its state.
std::string EndDifference(const ReplayEnd& end, int winner, double playSeconds, const MatchCombatants& c)
{
    const bool recordedWin = end.Ending >= 0;
    if (recordedWin != (winner >= 0) || (recordedWin && end.Ending != winner))
        return "the end: the recording's match ended \"" + ReplayEndingName(end.Ending) + "\", the replayed one " +
               (winner >= 0 ? "\"" + ReplayEndingName(winner) + "\"" : std::string("goes on"));
    if (end.PlayMilliseconds != PlayMillisecondsOf(playSeconds))
        return "the end: the recording's match lasted " + std::to_string(end.PlayMilliseconds) +
               " ms of play, the replayed one " + std::to_string(PlayMillisecondsOf(playSeconds));
    const std::string state = StateDifference(end.StateDigest, c);
    if (!state.empty())
        return "the end: " + state;
    if (end.WorldDigest != WorldDigest())
        return "the end: the world differs";
    return {};
}

// Who played each place and when, over the frames a check plays: a person or
// the place's bot as the match starts, then every change with the seconds of
// play before it. A place's first MostListedChanges changes are kept; past
// them, how many more and when the last came (a crafted file may change
// places every frame).
class PlaceHistory {
public:
    static constexpr std::size_t MostListedChanges = 8;

    // The frame about to be played reads `humans`, after `playSeconds` of play.
    void Frame(std::uint8_t humans, double playSeconds)
    {
        for (int place = 0; place < ReplaySeats; ++place) {
            Place& p = Places[static_cast<std::size_t>(place)];
            const bool human = (humans & (1u << place)) != 0;
            if (!Started) {
                p.FirstHuman = p.Human = human;
            } else if (human != p.Human) {
                p.Human = human;
                if (p.Listed.size() < MostListedChanges)
                    p.Listed.push_back(playSeconds);
                else
                    ++p.More;
                p.Last = playSeconds;
            }
        }
        Started = true;
    }

    // "<name>: <human|bot>" for a place one kind played throughout (before
    // the first frame, as the match sets it up: a person in place 0 alone);
    // else "<name>: <human|bot> until m:ss, then <name> until m:ss, ...,
    // then <name>", each name the one the match shows ("Player 2", "Bot1"),
    // and past the listed changes ", then <N> more changes until m:ss, then
    // <name>".
    std::string Who(int place) const
    {
        const Place& p = Places[static_cast<std::size_t>(place)];
        const bool first = Started ? p.FirstHuman : place == 0;
        std::string who = Name(place, first) + ": " + (first ? "human" : "bot");
        bool human = first;
        for (const double at : p.Listed) {
            human = !human;
            who += " until " + Clock(at) + ", then " + Name(place, human);
        }
        if (p.More > 0) {
            if (p.More % 2 != 0)
                human = !human;
            who += ", then " + std::to_string(p.More) + " more changes until " + Clock(p.Last) + ", then " +
                   Name(place, human);
        }
        return who;
    }

    bool Changed(int place) const { return !Places[static_cast<std::size_t>(place)].Listed.empty(); }

private:
    struct Place {
        bool FirstHuman = false;
        bool Human = false;
        std::vector<double> Listed;  // the play before each change listed
        std::uint64_t More = 0;
        double Last = 0.0;
    };

    static std::string Name(int place, bool human)
    {
        if (place == 0)
            return "Player";
        return human ? "Player " + std::to_string(place + 1) : "Bot" + std::to_string(place);
    }

    // m:ss of play, the seconds cut down (a crafted file's play may be
    // beyond any clock: it stops at 10^18 s).
    static std::string Clock(double seconds)
    {
        const auto whole = static_cast<std::uint64_t>(std::clamp(seconds, 0.0, 1.0e18));
        char text[32];
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                      static_cast<unsigned long long>(whole % 60));
        return text;
    }

    std::array<Place, ReplaySeats> Places{};
    bool Started = false;
};

template <class Combatant>
std::string StatisticsLine(const PlaceHistory& history, int place, const Combatant& c)
{
    return history.Who(place) + (history.Changed(place) ? "; " : ", ") + std::to_string(c.Shots) + " shots, " +
           std::to_string(c.Blasts) + " blasts, " + std::to_string(c.HitsTaken) + " hits taken, health " +
           HealthText(c.Health);
}

std::vector<std::string> Statistics(const MatchCombatants& c, const PlaceHistory& history)
{
    std::vector<std::string> lines{StatisticsLine(history, 0, c.ThePlayer)};
    for (int place = 1; place < ReplaySeats; ++place)
        lines.push_back(StatisticsLine(history, place, c.PlaceBot(place)));
    return lines;
}

}  // namespace

ReplayCheck CheckRecordedMatch(ReplayReader& reader, bool everyFrame)
{
    ReplayCheck check;
    Match match(reader.Opening().Header.StartX, reader.Opening().Header.StartZ, reader.Opening().Start);
    RecordedFrames frames(reader);
    FrameSource source{[&frames](FrameRead& read) { return frames.Read(read); },
                       [&frames] { return frames.Seconds(); }};
    double playSeconds = 0.0;
    KeptDigests kept;
    PlaceHistory history;
    // Frames played one by one, and frames of a run passed over: a paused
    // match with nothing read is the same in each of them (only its view
    // would scroll), so the check need not play them one by one.
    std::uint64_t told = 0;
    std::uint64_t skipped = 0;
    const FrameSink compare = [&](const FrameDone& done) {
        const std::uint64_t frame = told++ + skipped;
        history.Frame(done.Read.Humans, playSeconds);
        if (!done.Events.Paused)
            playSeconds += static_cast<double>(done.FrameSeconds);
        std::string differs = FrameDifference(frames, done, kept);
        // A recording runs paused frames together, never frames of play;
        // replaying billions of them one by one is no check.
        if (differs.empty() && !done.Events.Paused && reader.RunLeft() > 0)
            differs = "a run of " + std::to_string(reader.RunLeft() + 1) +
                      " frames while the match plays (a recording runs only paused frames together)";
        if (differs.empty()) {
            if (!everyFrame && done.Events.Paused && done.Events.Handled.empty())
                skipped += reader.SkipRun().Frames;
            return true;
        }
        check.Same = false;
        check.Difference = "frame " + std::to_string(frame) + ": " + differs;
        return false;
    };
    const MatchFramesResult result = PlayMatchFrames(match, source, {compare}, nullptr);
    const std::uint64_t played = told + skipped;
    check.Frames = played;
    check.Played = told;
    check.Statistics = Statistics(match.Combatants, history);
    if (!check.Same)
        return check;
    if (!result.SourceEnded) {
        // Won while the recording has frames left.
        ReplayFrame more;
        if (reader.Next(more)) {
            check.Same = false;
            check.Difference = "frame " + std::to_string(played) + ": the match ended after frame " +
                               std::to_string(played - 1) + ", the recording goes on";
            return check;
        }
    }
    if (reader.Outcome() == ReplayOutcome::Cut) {
        check.Outcome = "cut at frame " + std::to_string(played);
        return check;
    }
    if (reader.Outcome() != ReplayOutcome::Whole || !reader.End()) {
        check.Same = false;
        check.Difference = reader.Line();
        return check;
    }
    check.Outcome = ReplayEndingName(reader.End()->Ending, match.Combatants.Humans);
    check.Difference = EndDifference(*reader.End(), result.Winner, playSeconds, match.Combatants);
    check.Same = check.Difference.empty();
    return check;
}

namespace {

// The playback's own window and time around the recorded frames: the
// viewer's events (every screen's rules, and P or Space to hold), each frame
// due at the sum of the recorded durations before it, frames stepped without
// drawing while behind, the window answered while a long frame is waited out
// (at most `mostShownSeconds`). A run of paused frames is taken whole as its
// first frame is read, and shown
// as a few pieces, each a frame that lasts its share of the run: at most
// RunPiecesPerSecond pieces a second, the whole run shown for its recorded
// time but never longer than `mostShownSeconds` (its pieces then pass faster
// than recorded, each still moving the view by its recorded share).
class Playback {
public:
    static constexpr double RunPiecesPerSecond = 60.0;

    Playback(RecordedFrames& frames, ReplayReader& reader, double mostShownSeconds)
        : Frames(frames), Reader(reader), MostShownSeconds(mostShownSeconds), Due(Clock::now())
    {
    }

    bool Read(FrameRead& read)
    {
        TakeWindowEvents(read.Events);
        if (!MainWindowOpen())
            return false;
        if (Held) {
            read.Hold = true;
            Due = Clock::now();
            return true;
        }
        read.Events.clear();
        if (PiecesLeft == 0) {
            if (!Frames.Read(read))
                return false;
            if (Reader.RunLeft() > 0 && !TakeRun())
                return false;
        }
        if (PiecesLeft > 0) {
            NextPiece(read);
        } else {
            Wall.reset();
        }
        // Behind by more than a frame: step without drawing, but show a
        // picture at least a few times a second.
        const Clock::time_point now = Clock::now();
        const bool behind = now > Due + CatchUpSlack;
        read.Draw = !behind || now - LastDrawn > MostBetweenPictures;
        if (read.Draw)
            LastDrawn = now;
        return true;
    }

    float Seconds()
    {
        const float seconds = Frames.Seconds();
        // A frame's time as recorded, but never longer than the bound (a
        // crafted frame may last 10^38 s, past what the clock can count).
        const double wall = std::min(Wall.value_or(static_cast<double>(seconds)), MostShownSeconds);
        Due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wall));
        // Waited out in slices, so that the window answers throughout.
        while (MainWindowOpen() && !Held && Clock::now() < Due) {
            std::this_thread::sleep_until(std::min(Due, Clock::now() + WaitSlice));
            std::vector<sf::Event> taken;
            TakeWindowEvents(taken);
        }
        return seconds;
    }

    // Told after every frame played: whether the match was paused in it (the
    // frames of a run that follows, which read no events, are too).
    bool After(const FrameDone& done)
    {
        ++Played;
        Paused = done.Events.Paused;
        return true;
    }

    std::uint64_t FramesPlayed() const { return Played; }
    const std::string& Stopped() const { return Problem; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration CatchUpSlack = std::chrono::milliseconds(50);
    static constexpr Clock::duration MostBetweenPictures = std::chrono::milliseconds(250);
    static constexpr Clock::duration WaitSlice = std::chrono::milliseconds(10);

    // The run whose first frame was just read, taken whole: its frames'
    // duration in all, and the pieces it is shown in. A run while the match
    // plays is no recording's (the game runs only paused frames together):
    // the playback stops there, saying so.
    bool TakeRun()
    {
        if (!Paused) {
            Problem = "Replay stopped at frame " + std::to_string(Reader.FramesRead() - 1) + ": a run of " +
                      std::to_string(Reader.RunLeft() + 1) + " frames while the match plays, which no recording holds";
            return false;
        }
        const RunRest rest = Reader.SkipRun();
        RunMicroseconds = static_cast<std::uint64_t>(std::llround(static_cast<double>(Frames.Seconds()) * 1.0e6)) +
                          rest.Microseconds;
        RunWall = std::min(static_cast<double>(RunMicroseconds) / 1.0e6, MostShownSeconds);
        const auto most = static_cast<std::uint64_t>(std::ceil(RunWall * RunPiecesPerSecond));
        Pieces = std::min<std::uint64_t>(rest.Frames + 1, std::max<std::uint64_t>(1, most));
        PiecesLeft = Pieces;
        return true;
    }

    // The next piece of the run taken whole: its share of the run's
    // microseconds (the first pieces one more, as a run shares them out) and
    // of the time it is shown for.
    void NextPiece(FrameRead& read)
    {
        const std::uint64_t index = Pieces - PiecesLeft--;
        const std::uint64_t microseconds = RunMicroseconds / Pieces + (index < RunMicroseconds % Pieces ? 1 : 0);
        Frames.Repeat(read, static_cast<float>(static_cast<double>(microseconds) / 1.0e6));
        Wall = RunWall / static_cast<double>(Pieces);
    }

    void TakeWindowEvents(std::vector<sf::Event>& taken)
    {
        if (DrainMatchEvents(taken) % 2 != 0)
            Held = !Held;
        // The recorded input, not the viewer's, is what the match reads.
        SetInput(Frames.Frame().Inputs[0], *GameInput);
    }

    RecordedFrames& Frames;
    ReplayReader& Reader;
    const double MostShownSeconds;
    Clock::time_point Due;
    Clock::time_point LastDrawn{};
    bool Held = false;
    std::optional<double> Wall;  // how long the current piece is shown
    std::uint64_t Pieces = 0;
    std::uint64_t PiecesLeft = 0;
    std::uint64_t RunMicroseconds = 0;
    double RunWall = 0.0;
    bool Paused = false;  // in the frame played last
    std::uint64_t Played = 0;
    std::string Problem;
};

}  // namespace

PlaybackResult PlayBackMatch(ReplayReader& reader, double mostShownSeconds)
{
    Match match(reader.Opening().Header.StartX, reader.Opening().Header.StartZ, reader.Opening().Start);
    BloomEffect bloom(MatchEffectFile);
    RecordedFrames frames(reader);
    Playback playback(frames, reader, mostShownSeconds);
    FrameSource source{[&playback](FrameRead& read) { return playback.Read(read); },
                       [&playback] { return playback.Seconds(); }};
    const sf::Text caption = MakeHudText(ReplayCaption, ReplayCaptionSize, ReplayCaptionX, ReplayCaptionY);
    FrameView view{&bloom, false, &caption, nullptr};
    PlayMatchFrames(match, source, {[&playback](const FrameDone& done) { return playback.After(done); }}, &view);
    return {playback.FramesPlayed(), playback.Stopped()};
}
