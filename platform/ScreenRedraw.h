// Whether a still screen draws in a pass: a menu, or a paused match whose
// view does not move. Such a screen changes only when the player does
// something, which always comes as an event (a menu's button lights or is
// pressed only after the pointer or a button has moved), or when the caller
// sees a change of its own (a paused match's view scrolling). So a pass draws
// (and presents) only when there is something new to show: in its first
// pass, when it had a change in this pass or the one before (a short click's
// release takes effect a pass after its press), after another screen had the
// window, and at least every RefreshSeconds, which repaints a window that
// another one covered. Any other pass only waits for the display's next
// frame (WaitFrame), so a still screen idles.
#pragma once

#include <functional>
#include <optional>

class ScreenRedraw {
public:
    static constexpr double RefreshSeconds = 0.5;

    // The time comes from a steady clock unless a test gives its own.
    explicit ScreenRedraw(std::function<double()> clock = {});

    // Called once a pass, after its events: true when the pass draws; the
    // drawing is then counted as done. `changed`: the pass had events, or
    // anything else that changes the picture.
    bool Due(bool changed);

    // The window showed something else (another screen, a match): the next
    // pass draws.
    void Invalidate();

private:
    double Now() const;

    std::function<double()> Clock;
    std::optional<double> LastDrawn;
    bool ChangedInPassBefore = false;
};
