// Full screen as a desktop expects it: the window covers the monitor it is
// on, at that monitor's own resolution, and no monitor's mode ever changes,
// so nothing else on the desktop moves, and Alt+Tab, minimising or a second
// monitor find the desktop as it was. Under a window manager that offers it,
// this is the window manager's full-screen state (_NET_WM_STATE_FULLSCREEN)
// on the window, and the window manager gives the window back its place and
// size when the state is taken off; without one, the window itself is moved
// and resized over the monitor (borderless, as every window is without a
// window manager) and back to where it was.
#pragma once

#include <optional>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long XWindowId;

struct ScreenRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The monitor a window is on: the one it overlaps most, the first of those
// it overlaps equally, or the one nearest its centre when it overlaps none.
// Nothing for an empty list.
std::optional<ScreenRect> MonitorOfWindow(const std::vector<ScreenRect>& monitors, const ScreenRect& window);

// The display's monitors (RandR), or the whole screen when RandR lists none.
std::vector<ScreenRect> DisplayMonitors(Display* display);

// Where a window's client area lies on the screen now.
std::optional<ScreenRect> WindowOnScreen(Display* display, XWindowId window);

// True when the running window manager offers the full-screen state.
bool WindowManagerHasFullScreen(Display* display);

// Puts `window` into full screen or out of it (see above). Returns where its
// client area is meant to lie once the window manager, if any, has done it:
// the monitor, or the place and size it had before. Nothing without a
// display or a window.
std::optional<ScreenRect> SetFullScreen(Display* display, XWindowId window, bool fullScreen);
