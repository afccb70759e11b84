// Frames paced to the display: no screen is drawn faster than the display
// shows it. Where the driver has vertical sync, presenting waits for the
// display by itself; where it has none (software rendering, Xvfb), the game
// sleeps out the rest of each frame after presenting it. Every screen presents
// through PresentFrame (platform/GameWindow.h), which calls the window's pacer.
//
// The pace is the display's refresh rate (from the X server's RandR; 60 Hz
// when it is unknown), or what BRIMOLUND_FPS says: 0 for no pacing at all
// (benchmarks and measurements), a positive number for that many frames a
// second; a pace named so also turns the driver's vertical sync off. The match still advances by each frame's measured duration, the
// sleep included, so the rules are the same at any pace.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>

struct _XDisplay;  // Xlib's Display

// Frames a second used when the display's rate is unknown.
constexpr double DefaultFramesPerSecond = 60.0;

class FramePacer {
public:
    using Clock = std::function<double()>;        // seconds on a steady scale
    using Sleeper = std::function<void(double)>;  // sleeps this many seconds

    // A pacer of `framesPerSecond` (0: none) with its clock and its sleep:
    // the steady clock and the thread's sleep unless a test gives its own.
    explicit FramePacer(double framesPerSecond, Clock clock = {}, Sleeper sleep = {});

    // Called right after a frame is presented: sleeps until one frame
    // period has passed since the previous call returned. A frame that took
    // a period or longer does not sleep, and the next period starts when it
    // ends, so a slow frame is never made up for by a burst of fast ones.
    void AfterPresent();

    double FramesPerSecond() const { return Rate; }

private:
    double Now() const;

    double Rate = 0.0;
    Clock Time;
    Sleeper Sleep;
    std::optional<double> PreviousEnd;
};

// The pace the environment asks for: BRIMOLUND_FPS's value (null when unset)
// as a number of frames a second, 0 meaning no pacing; nothing when unset.
// Any other value (not a number, negative, not finite, trailing text) is one
// line on `report`, and the caller's default applies.
std::optional<double> ParseFramesPerSecond(const char* value, std::ostream& report);

// The refresh rate of the current mode of `display`'s default screen, from
// RandR; nothing when it is unknown (no display, no RandR, a rate of 0).
std::optional<double> DisplayRefreshRate(_XDisplay* display);

// The pace for the game's windows: BRIMOLUND_FPS, else the display's rate,
// else 60. Chosen on the first call: its line, if any, is said once.
double ChosenFramesPerSecond(_XDisplay* display);
