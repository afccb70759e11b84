/*
 * Paces frames by sleeping after each present until one period has passed since the previous call
 * returned. ChosenFramesPerSecond picks the rate once per process: BRIMOLUND_FPS if it parses,
 * else the display's RandR rate, else the default. The pacer's clock and sleep can be replaced, so
 * that a test can drive it without real time.
 */
#include "platform/FramePacer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

// A rate that is zero, negative, infinite or NaN becomes 0, and a rate of 0 means no pacing.
FramePacer::FramePacer(double framesPerSecond, Clock clock, Sleeper sleep)
    : Rate(framesPerSecond > 0.0 && std::isfinite(framesPerSecond) ? framesPerSecond : 0.0),
      Time(std::move(clock)),
      Sleep(std::move(sleep))
{
}

double FramePacer::Now() const
{
    if (Time)
        return Time();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

void FramePacer::AfterPresent()
{
    // With no pacing, PreviousEnd is never set.
    if (Rate <= 0.0)
        return;
    double now = Now();
    // The period is measured from when the previous call returned, after its
    // sleep: a sleep that overruns a little makes the frame a little longer
    // instead of shortening the next, and a display that paces by itself
    // (vertical sync) leaves nothing, or almost nothing, to sleep.
    if (PreviousEnd) {
        // At 60 fps the period is 0.016667 s. If the previous call ended at 10.000 and now is
        // 10.010, it sleeps 0.006667; the time read after the sleep becomes the next start. If now
        // is 10.020, it does not sleep and 10.020 becomes the start. The first call never sleeps.
        const double remaining = *PreviousEnd + 1.0 / Rate - now;
        if (remaining > 0.0) {
            if (Sleep)
                Sleep(remaining);
            else
                std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
            now = Now();
        }
    }
    PreviousEnd = now;
}

std::optional<double> ParseFramesPerSecond(const char* value, std::ostream& report)
{
    if (!value)
        return std::nullopt;
    const std::string text = value;
    char* end = nullptr;
    const double rate = std::strtod(text.c_str(), &end);
    // "60fps" leaves `end` at 'f', "inf" and "nan" parse but are not finite, and "-5" is negative.
    // "0" passes, meaning no pacing.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(rate) || rate < 0.0) {
        report << "brimolund: BRIMOLUND_FPS=\"" << text
               << "\" is not a number of frames a second (0 for no pacing); the display's rate is used"
               << std::endl;
        return std::nullopt;
    }
    return rate;
}

std::optional<double> DisplayRefreshRate(Display* display)
{
    if (!display)
        return std::nullopt;
    std::optional<double> rate;
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        XRRScreenConfiguration* configuration = XRRGetScreenInfo(display, DefaultRootWindow(display));
        if (configuration) {
            // A current rate of 0 or less counts as unknown.
            const short current = XRRConfigCurrentRate(configuration);
            if (current > 0)
                rate = static_cast<double>(current);
            XRRFreeScreenConfigInfo(configuration);
        }
    }
    return rate;
}

double ChosenFramesPerSecond(Display* display)
{
    // A function-local static is set once: later calls ignore their `display`, and the line on
    // std::cerr is said at most once.
    static const double rate = [display] {
        if (const std::optional<double> asked = ParseFramesPerSecond(std::getenv("BRIMOLUND_FPS"), std::cerr))
            return *asked;
        return DisplayRefreshRate(display).value_or(DefaultFramesPerSecond);
    }();
    return rate;
}
