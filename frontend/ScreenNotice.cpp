/*
 * Times a notice line from Show and clears it when its time is up or at a fresh click.
 */
#include "frontend/ScreenNotice.h"

#include <chrono>

ScreenNotice::ScreenNotice(std::function<double()> clock) : Clock(std::move(clock)) {}

double ScreenNotice::Now() const
{
    if (Clock)
        return Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ScreenNotice::Show(const std::string& line)
{
    Text = line;
    ReleasedSinceShown = false;
    if (line.empty())
        Shown.reset();
    else
        Shown = Now();
}

bool ScreenNotice::Update(bool leftHeld)
{
    if (!Shown)
        return false;
    // A press counts only after a call with the button up since Show, so a button held across Show
    // is ignored until released.
    const bool clicked = leftHeld && ReleasedSinceShown;
    if (!leftHeld)
        ReleasedSinceShown = true;
    if (!clicked && Now() - *Shown < NoticeSeconds)
        return false;
    Shown.reset();
    Text.clear();
    return true;
}
