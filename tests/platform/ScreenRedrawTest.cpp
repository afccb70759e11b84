// When a menu draws: after events, in its first pass, after another screen,
// and at least every half second; never in a still pass otherwise.
#include "platform/ScreenRedraw.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ScreenRedraw, AStillMenuDrawsOnlyWhenSomethingIsNew)
{
    struct Pass {
        double Time;
        bool Events;
        bool Invalidate;  // another screen had the window before this pass
        bool Drawn;
    };
    const std::vector<Pass> passes = {
        {0.00, false, false, true},   // the first pass
        {0.02, false, false, false},  // still
        {0.04, true, false, true},    // an event
        {0.06, false, false, true},   // the pass after an event (a short click's release)
        {0.08, false, false, false},
        {0.50, false, false, false},  // 0.44 s after the last drawing
        {0.56, false, false, true},   // half a second: repaint
        {0.58, false, true, true},    // back from another screen
        {0.60, false, false, false},
    };
    double now = 0.0;
    ScreenRedraw redraw([&now] { return now; });
    for (const Pass& pass : passes) {
        now = pass.Time;
        if (pass.Invalidate)
            redraw.Invalidate();
        EXPECT_EQ(redraw.Due(pass.Events), pass.Drawn) << "at " << pass.Time << " s";
    }
}
