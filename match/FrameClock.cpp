/*
 * Measures frame lengths as differences of a seconds reading, taken from FrameTimeSource when set,
 * otherwise from the sf::Clock.
 */
#include "match/FrameClock.h"

std::function<double()> FrameTimeSource;

FrameClock::FrameClock() : Start(Now()) {}

float FrameClock::Restart()
{
    const double now = Now();
    const float seconds = static_cast<float>(now - Start);
    // Restarting from the same reading leaves no time uncounted between frames.
    Start = now;
    return seconds;
}

double FrameClock::Now()
{
    if (FrameTimeSource)
        return FrameTimeSource();
    // Microseconds over 1e6 give seconds: 250000 reads as 0.25.
    return static_cast<double>(Clock.getElapsedTime().asMicroseconds()) / 1.0e6;
}
