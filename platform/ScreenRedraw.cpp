/*
 * Decides once a pass whether a still screen draws, keeping the last draw time and whether the
 * previous pass changed; Invalidate clears the time so the next Due is true.
 */
#include "platform/ScreenRedraw.h"

#include <chrono>

ScreenRedraw::ScreenRedraw(std::function<double()> clock) : Clock(std::move(clock)) {}

double ScreenRedraw::Now() const
{
    if (Clock)
        return Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool ScreenRedraw::Due(bool changed)
{
    const double now = Now();
    const bool due = changed || ChangedInPassBefore || !LastDrawn || now - *LastDrawn >= RefreshSeconds;
    ChangedInPassBefore = changed;
    if (due)
        LastDrawn = now;
    return due;
}

void ScreenRedraw::Invalidate() { LastDrawn.reset(); }
