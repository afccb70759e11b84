/*
 * Turns a screen's own input into a network moment only when there is something new to say. Note
 * compares the input with the last one it returned, counting the pointer only while the left
 * button is held, and also speaks for pause presses or an absence. WentAway and PauseKeys read a
 * frame's window events to give Note its presses and away arguments.
 */
#include "match/OwnMoments.h"

#include <algorithm>

std::uint64_t StampOf(MatchMicros at)
{
    // The stamp is clamped to [0, MaxNetStamp - 1]: a negative clock gives stamp 0, and any clock
    // at or past the limit gives the largest stamp.
    return static_cast<std::uint64_t>(std::clamp<MatchMicros>(at, 0, static_cast<MatchMicros>(MaxNetStamp) - 1));
}

std::optional<NetMoment> OwnMoments::Note(MatchMicros at, const ReplayInput& input, int presses, bool away)
{
    const bool aiming = (input.Buttons & ReplayButtonLeft) != 0;
    // The first call always yields a moment, because nothing has been noted yet.
    const bool changed = !Noted || input.Keys != Last.Keys || input.Buttons != Last.Buttons ||
                         (aiming && (input.MouseX != Last.MouseX || input.MouseY != Last.MouseY));
    if (!changed && presses == 0 && !away)
        return std::nullopt;
    Noted = true;
    Last = input;
    NetMoment moment;
    moment.Stamp = StampOf(at);
    moment.Input = input;
    // More presses than MaxNetPausePresses count as that many, so the count fits its byte.
    moment.PausePresses = static_cast<std::uint8_t>(std::min<int>(presses, MaxNetPausePresses));
    moment.Away = away;
    return moment;
}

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

int PauseKeys(const std::vector<sf::Event>& events)
{
    int presses = 0;
    for (const sf::Event& event : events)
        presses += event.type == sf::Event::KeyPressed &&
                   (event.key.code == sf::Keyboard::P || event.key.code == sf::Keyboard::Space ||
                    event.key.code == sf::Keyboard::Escape);
    return presses;
}
