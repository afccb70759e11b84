// The match's frame clock: the seconds since its last reset, read once per
// frame right after presenting and reset at once. Its time comes from
// sf::Clock unless a test installs its own source in FrameTimeSource.
#pragma once

#include <SFML/System/Clock.hpp>

#include <functional>

// When set, the current time in seconds on any steady scale; the clock then
// measures differences of it. Tests play frames of chosen lengths with it.
extern std::function<double()> FrameTimeSource;

class FrameClock {
public:
    FrameClock();

    // The seconds since construction or the last Restart, then resets.
    float Restart();

private:
    double Now();

    sf::Clock Clock;
    double Start = 0.0;
};
