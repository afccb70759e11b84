/*
 * Keeps a match's certain state and steps frames onto it or past it. Confirm goes back to the
 * saved base, steps one certain frame and saves the result as the new base. Ahead and Stepped mark
 * the live match as past the base, so the next ToBase restores it. CuePlayer pairs each stepped
 * frame's sound cues with ones already played, so a rerun frame does not sound twice. PlaceMoments
 * holds one person's moments with rising stamps; a frame's input and its pause or absence events
 * are read from them.
 */
#include "match/Rollback.h"

#include "combat/Hands.h"

#include <cmath>
#include <cstdlib>

MatchMicros MicrosOf(float seconds)
{
    // Rounds in double to the nearest microsecond, so the same float duration gives the same step
    // everywhere; 0.0166667 s gives 16667.
    return static_cast<MatchMicros>(std::llround(static_cast<double>(seconds) * 1e6));
}

void CuePlayer::Rerun(MatchMicros from)
{
    // Only cues from `from` on are released; earlier frames are not run again, so their cues stay
    // claimed.
    for (PlayedCue& played : Cues)
        if (played.At >= from)
            played.Claimed = false;
}

void CuePlayer::Take(const std::vector<SoundCue>& cues, MatchMicros at, MatchMicros now)
{
    for (const SoundCue& cue : cues) {
        PlayedCue* match = nullptr;
        // Picks the nearest unclaimed played cue within Tolerance of `at`. A cue at 100000 matches
        // one played at 140000 (40000 apart) but not one at 170000.
        for (PlayedCue& played : Cues)
            if (!played.Claimed && played.Cue == cue && std::llabs(played.At - at) <= Tolerance &&
                (!match || std::llabs(played.At - at) < std::llabs(match->At - at)))
                match = &played;
        if (match) {
            match->Claimed = true;
            continue;
        }
        // An unmatched cue is recorded as claimed even when it is too late to sound, so a rerun of
        // the same frame finds it and stays silent.
        Cues.push_back(PlayedCue{cue, at, true});
        // With now 1000000 and at 500000 the cue is 500000 late, beyond Late, so it is only
        // recorded. A cue whose Which is null is also only recorded.
        if (now - at <= Late && cue.Which) {
            cue.Which->Play();
            ++Played;
        }
    }
}

void CuePlayer::Forget(MatchMicros before)
{
    // Stops at the first cue no older than before - Tolerance, because a cue asked for at or after
    // `before` could still match it.
    while (!Cues.empty() && Cues.front().At < before - Tolerance)
        Cues.pop_front();
}

void PlaceMoments::Add(const NetMoment& moment)
{
    NetMoment kept = moment;
    // A late or repeated stamp moves to one past the newest: with newest 5000, a moment stamped
    // 4000 is kept at 5001, so stamps stay strictly rising.
    if (!Moments.empty() && static_cast<MatchMicros>(kept.Stamp) <= static_cast<MatchMicros>(Moments.back().Stamp))
        kept.Stamp = Moments.back().Stamp + 1;
    Moments.push_back(kept);
    // Past MaxKept the oldest moment is dropped, even if it is not yet spent.
    if (Moments.size() > MaxKept)
        Moments.pop_front();
}

ReplayInput PlaceMoments::InputAt(MatchMicros at, const ReplayInput& before) const
{
    // Searches from the newest moment back, so the first stamp at or before `at` is the input that
    // holds then.
    for (auto moment = Moments.rbegin(); moment != Moments.rend(); ++moment)
        if (static_cast<MatchMicros>(moment->Stamp) <= at)
            return moment->Input;
    return before;
}

std::vector<NetMoment> PlaceMoments::EventsIn(MatchMicros after, MatchMicros upTo) const
{
    std::vector<NetMoment> events;
    for (const NetMoment& moment : Moments) {
        const auto stamp = static_cast<MatchMicros>(moment.Stamp);
        if (stamp > after && stamp <= upTo && (moment.PausePresses > 0 || moment.Away))
            events.push_back(moment);
    }
    return events;
}

void PlaceMoments::Spend(MatchMicros upTo)
{
    // Keeps the newest moment at or before upTo, because its input still holds after upTo. Stamps
    // 10, 20, 30 with upTo 25 leave 20 and 30.
    while (Moments.size() > 1 && static_cast<MatchMicros>(Moments[1].Stamp) <= upTo)
        Moments.pop_front();
    if (!Moments.empty() && static_cast<MatchMicros>(Moments.front().Stamp) <= upTo) {
        // Its press and absence have been delivered, so they are cleared and never delivered
        // again.
        Moments.front().PausePresses = 0;
        Moments.front().Away = false;
    }
}

void PlaceMoments::Drop(MatchMicros upTo)
{
    while (!Moments.empty() && static_cast<MatchMicros>(Moments.front().Stamp) <= upTo)
        Moments.pop_front();
}

void AddMomentEvents(const NetMoment& moment, int place, FrameRead& read)
{
    // Place 0 takes them as window events (P pressed, focus lost), read like a local window's;
    // other places get place events.
    if (place == 0) {
        sf::Event event{};
        if (moment.PausePresses > 0) {
            event.type = sf::Event::KeyPressed;
            event.key.code = sf::Keyboard::P;
            read.Events.push_back(event);
        }
        if (moment.Away) {
            event = sf::Event{};
            event.type = sf::Event::LostFocus;
            read.Events.push_back(event);
        }
        return;
    }
    if (moment.PausePresses > 0)
        read.PlaceEvents.push_back(ReplayEvent{ReplayPlacePause, place});
    if (moment.Away)
        read.PlaceEvents.push_back(ReplayEvent{ReplayPlaceAway, place});
}

Rollback::Rollback(Match& match) : Live(match)
{
    Live.GatherCues = true;
    // The match's state at construction is the first base, with the clock at 0.
    Live.Save(Base);
}

Rollback::~Rollback()
{
    Live.GatherCues = false;
}

void Rollback::ToBase()
{
    if (!Past)
        return;
    Live.Restore(Base);
    Past = false;
    ++Rollbacks;
    // Unclaims the cues from the base on, so the frames about to rerun match them instead of
    // sounding them again.
    Cues.Rerun(BaseClock);
}

namespace {

// F1 saved when the frame first ran; a frame run again saves nothing.
bool Step(Match& match, const FrameRead& read, float seconds, bool playerThere)
{
    const bool saves = PlayerSavesLevel;
    PlayerSavesLevel = false;
    const bool over = match.Step(read, seconds, playerThere);
    PlayerSavesLevel = saves;
    return over;
}

}  // namespace

void Rollback::Confirm(const FrameRead& read, float seconds, bool playerThere, MatchMicros now)
{
    // Restores the base first if the live match ran ahead, so the certain frame steps from the
    // certain state.
    ToBase();
    Step(Live, read, seconds, playerThere);
    // A certain frame starts at BaseClock, so its cues are taken at that moment.
    Cues.Take(Live.Cues, BaseClock, now);
    BaseClock += MicrosOf(seconds);
    Live.Save(Base);
    // Cues older than the new base minus Tolerance can no longer be asked for again.
    Cues.Forget(BaseClock);
}

void Rollback::TakeAsBase(float seconds)
{
    BaseClock += MicrosOf(seconds);
    Live.Save(Base);
    // Nothing is restored: the live match as it stands becomes the base, so that frame is not
    // stepped a second time.
    Past = false;
    Cues.Forget(BaseClock);
}

void Rollback::Ahead(const FrameRead& read, float seconds, bool playerThere, MatchMicros start, MatchMicros now)
{
    Past = true;
    Step(Live, read, seconds, playerThere);
    Cues.Take(Live.Cues, start, now);
    ++FramesRerun;
}

void Rollback::Stepped(MatchMicros start, MatchMicros now)
{
    Past = true;
    Cues.Take(Live.Cues, start, now);
}
