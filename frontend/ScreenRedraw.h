// Whether a menu screen draws in a pass. A menu is still unless the player
// does something: its pictures do not move, and a button lights or is pressed
// only after the pointer or a button has moved, which always comes as an
// event. So a pass draws (and presents) only when there is something new to
// show: in its first pass, when it handled an event in this pass or the one
// before (a short click's release takes effect a pass after its press), after
// another screen had the window, and at least every RefreshSeconds, which
// repaints a window that another one covered. Any other pass only waits for
// the display's next frame (WaitFrame), so a still menu idles.
#pragma once

#include <functional>
#include <optional>

class ScreenRedraw {
public:
    static constexpr double RefreshSeconds = 0.5;

    // The time comes from a steady clock unless a test gives its own.
    explicit ScreenRedraw(std::function<double()> clock = {});

    // Called once a pass, after its events: true when the pass draws; the
    // drawing is then counted as done.
    bool Due(bool eventsHandled);

    // The window showed something else (another screen, a match): the next
    // pass draws.
    void Invalidate();

private:
    double Now() const;

    std::function<double()> Clock;
    std::optional<double> LastDrawn;
    bool EventsInPassBefore = false;
};
