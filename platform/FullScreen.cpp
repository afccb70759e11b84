#include "platform/FullScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// X errors while asking about windows that another client may destroy at
// any moment (the window manager's check window, the game's own window in a
// test) would end the process through Xlib's default handler; while alive,
// this handler only notes them. Process-wide, so it is kept for the few
// requests that need it.
class NotedXErrors {
public:
    explicit NotedXErrors(Display* display) : Connection(display)
    {
        XSync(Connection, False);
        Errors = 0;
        Previous = XSetErrorHandler(&Note);
    }
    ~NotedXErrors()
    {
        XSync(Connection, False);
        XSetErrorHandler(Previous);
    }
    NotedXErrors(const NotedXErrors&) = delete;
    NotedXErrors& operator=(const NotedXErrors&) = delete;

    // True when a request since construction failed.
    bool Any()
    {
        XSync(Connection, False);
        return Errors > 0;
    }

private:
    static int Note(Display*, XErrorEvent*)
    {
        ++Errors;
        return 0;
    }

    static inline int Errors = 0;
    Display* Connection;
    XErrorHandler Previous = nullptr;
};

// A window property of 32-bit items (windows, atoms); empty when absent.
std::vector<unsigned long> Property32(Display* display, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &actualFormat, &count, &left,
                           &data) == Success &&
        data && actualType == type && actualFormat == 32) {
        // Xlib hands 32-bit items over as longs.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

std::int64_t Overlap(const ScreenRect& a, const ScreenRect& b)
{
    const std::int64_t width = std::min<std::int64_t>(std::int64_t{a.X} + a.Width, std::int64_t{b.X} + b.Width) -
                               std::max(a.X, b.X);
    const std::int64_t height = std::min<std::int64_t>(std::int64_t{a.Y} + a.Height, std::int64_t{b.Y} + b.Height) -
                                std::max(a.Y, b.Y);
    return width > 0 && height > 0 ? width * height : 0;
}

// Squared distance from a point to a rectangle (0 inside).
std::int64_t DistanceSquared(const ScreenRect& rect, std::int64_t x, std::int64_t y)
{
    const std::int64_t dx = x < rect.X ? rect.X - x : (x > rect.X + rect.Width ? x - rect.X - rect.Width : 0);
    const std::int64_t dy = y < rect.Y ? rect.Y - y : (y > rect.Y + rect.Height ? y - rect.Y - rect.Height : 0);
    return dx * dx + dy * dy;
}

// The place and size each window had before it went full screen.
std::map<XWindowId, ScreenRect> WindowedPlaces;

// Asks the window manager to add or remove the full-screen state, as the
// desktop's conventions (EWMH) say: a client message to the root window.
void SendFullScreenState(Display* display, Window window, bool fullScreen)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = fullScreen ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    message.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    message.xclient.data.l[2] = 0;
    message.xclient.data.l[3] = 1;  // a normal application asks
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    XFlush(display);
}

}  // namespace

std::optional<ScreenRect> MonitorOfWindow(const std::vector<ScreenRect>& monitors, const ScreenRect& window)
{
    if (monitors.empty())
        return std::nullopt;
    const ScreenRect* best = nullptr;
    std::int64_t bestOverlap = 0;
    for (const ScreenRect& monitor : monitors) {
        const std::int64_t overlap = Overlap(monitor, window);
        if (overlap > bestOverlap) {
            best = &monitor;
            bestOverlap = overlap;
        }
    }
    if (best)
        return *best;
    const std::int64_t centreX = std::int64_t{window.X} + window.Width / 2;
    const std::int64_t centreY = std::int64_t{window.Y} + window.Height / 2;
    best = &monitors.front();
    for (const ScreenRect& monitor : monitors)
        if (DistanceSquared(monitor, centreX, centreY) < DistanceSquared(*best, centreX, centreY))
            best = &monitor;
    return *best;
}

std::vector<ScreenRect> DisplayMonitors(Display* display)
{
    std::vector<ScreenRect> monitors;
    if (!display)
        return monitors;
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        int count = 0;
        if (XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count)) {
            for (int i = 0; i < count; ++i)
                if (info[i].width > 0 && info[i].height > 0)
                    monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
            XRRFreeMonitors(info);
        }
    }
    if (monitors.empty())
        monitors.push_back({0, 0, DisplayWidth(display, DefaultScreen(display)),
                            DisplayHeight(display, DefaultScreen(display))});
    return monitors;
}

std::optional<ScreenRect> WindowOnScreen(Display* display, XWindowId window)
{
    if (!display || !window)
        return std::nullopt;
    NotedXErrors errors(display);
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) || errors.Any())
        return std::nullopt;
    return ScreenRect{x, y, attributes.width, attributes.height};
}

bool WindowManagerHasFullScreen(Display* display)
{
    if (!display)
        return false;
    NotedXErrors errors(display);
    // A running window manager names a window of its own on the root window
    // and on that window itself; a name left behind by one that has ended
    // points nowhere or elsewhere.
    const Window root = DefaultRootWindow(display);
    const std::vector<unsigned long> check = Property32(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1)
        return false;
    const std::vector<unsigned long> self = Property32(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (errors.Any() || self.size() != 1 || self[0] != check[0])
        return false;
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    for (const unsigned long atom : Property32(display, root, "_NET_SUPPORTED", XA_ATOM))
        if (atom == fullScreen)
            return true;
    return false;
}

std::optional<ScreenRect> SetFullScreen(Display* display, XWindowId window, bool fullScreen)
{
    const std::optional<ScreenRect> now = WindowOnScreen(display, window);
    if (!now)
        return std::nullopt;
    const bool managed = WindowManagerHasFullScreen(display);
    std::optional<ScreenRect> target;
    if (fullScreen) {
        // Entered twice, the place to go back to stays the windowed one.
        if (!WindowedPlaces.count(window))
            WindowedPlaces[window] = *now;
        target = MonitorOfWindow(DisplayMonitors(display), *now);
    } else {
        const auto saved = WindowedPlaces.find(window);
        target = saved != WindowedPlaces.end() ? saved->second : *now;
        if (saved != WindowedPlaces.end())
            WindowedPlaces.erase(saved);
    }
    if (managed) {
        SendFullScreenState(display, window, fullScreen);
    } else {
        NotedXErrors errors(display);
        XMoveResizeWindow(display, window, target->X, target->Y, static_cast<unsigned int>(target->Width),
                          static_cast<unsigned int>(target->Height));
        if (fullScreen)
            XRaiseWindow(display, window);
    }
    return target;
}
