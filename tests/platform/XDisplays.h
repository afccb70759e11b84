// X displays and windows for the platform tests that need them, kept apart
// from the tests themselves (Xlib's headers define None, which clashes with
// GoogleTest's): a plain window on a display, and a private Xvfb whose
// keyboard layout a test may change without touching the display other
// tests share.
#pragma once

#include "platform/FullScreen.h"

#include <string>

// A mapped window of its own on `display`, asked to lie at `place`; 0 when
// it cannot be made.
XWindowId CreatePlainWindow(Display* display, const ScreenRect& place);
void DestroyPlainWindow(Display* display, XWindowId window);

// Lets the X server and any window manager catch up with what was asked.
void SyncDisplay(Display* display);

// True once a window manager has taken the window in (it set WM_STATE).
bool WindowManaged(Display* display, XWindowId window);

// An Xvfb of the test's own (a display number it picks), ended with the
// object; Connection() is null when Xvfb cannot start, and Problem() says
// why.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    Display* Connection() const { return Open; }
    const std::string& Problem() const { return Why; }
    // Runs setxkbmap with `arguments` on this display ("ru", "us,ru");
    // false when it fails.
    bool SetLayout(const std::string& arguments) const;
    // Starts openbox on this display and waits (at most 10 s) until it
    // takes windows in and offers the full-screen state; false when it does
    // not.
    bool StartWindowManager();

private:
    int Pid = -1;
    int WindowManagerPid = -1;
    std::string Name;  // ":12"
    Display* Open = nullptr;
    std::string Why;
};
