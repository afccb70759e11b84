// The time from a change of a screen's own hands until a frame has played
// it, as a player would feel it: W pressed and released every half second
// (in GameInput), and the wall time, and the frames, until the first frame
// whose match ran with the change (one frame: the very next one, for a
// player alone). Shared by the lone player's measurement and a network
// guest's (tests/tools/NetGuestHalf.cpp), so that the two are measured
// alike.
#pragma once

#include "match/Match.h"
#include "platform/SharedObjects.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

class HandDelay {
public:
    using Clock = std::chrono::steady_clock;

    // After every frame the screen plays: `place` is the screen's own.
    void Frame(const Match& match, int place)
    {
        const Clock::time_point now = Clock::now();
        const bool shown = match.Combatants.Inputs[static_cast<std::size_t>(place)].IsKeyDown(sf::Keyboard::W);
        ++FramesSince;
        if (Waiting && shown == Held) {
            Delays.push_back(std::chrono::duration<double, std::milli>(now - Changed).count());
            Frames.push_back(FramesSince);
            Waiting = false;
        }
        if (!Waiting && now - Changed >= std::chrono::milliseconds(500)) {
            Held = !Held;
            GameInput->SetKey(sf::Keyboard::W, Held);
            Changed = now;
            FramesSince = 0;
            Waiting = true;
        }
    }

    // The frames from a change to the one that played it: the most of them.
    int MostFrames() const { return Frames.empty() ? 0 : *std::max_element(Frames.begin(), Frames.end()); }

    const std::vector<double>& Measured() const { return Delays; }

    // The median in milliseconds (0 when nothing was measured).
    double Median() const { return Percentile(50); }
    double Percentile(int percent) const
    {
        if (Delays.empty())
            return 0.0;
        std::vector<double> sorted = Delays;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * static_cast<std::size_t>(percent) / 100)];
    }

    // "<what>: median N ms, 90th percentile N ms, most N ms (N changes)".
    void Say(const char* what) const
    {
        if (Delays.empty()) {
            std::printf("%s: none measured\n", what);
            return;
        }
        std::printf("%s: median %.0f ms, 90th percentile %.0f ms, most %.0f ms (%zu changes), at most %d frames\n",
                    what, Median(), Percentile(90), *std::max_element(Delays.begin(), Delays.end()), Delays.size(),
                    MostFrames());
    }

private:
    bool Held = false;
    bool Waiting = false;
    Clock::time_point Changed = Clock::now();
    int FramesSince = 0;
    std::vector<double> Delays;
    std::vector<int> Frames;
};
