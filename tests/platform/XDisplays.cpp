/*
 * Creates, maps and destroys plain X windows, tells whether a window manager has set WM_STATE on
 * one, and runs a private Xvfb, and optionally openbox on it, as child processes of the test.
 * PrivateDisplay's constructor forks Xvfb, reads the display number it reports through a pipe and
 * opens a connection to it. StartWindowManager needs that connection: it forks openbox and probes
 * with small windows until one is taken in. SetLayout runs setxkbmap on the same display. The
 * destructor stops openbox, closes the connection, then stops Xvfb, waiting for each child it
 * kills.
 */
#include "XDisplays.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

XWindowId CreatePlainWindow(Display* display, const ScreenRect& place)
{
    // Border width 0 and border and background pixel 0; a zero window id from the call is passed
    // back as the failure value.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), place.X, place.Y,
                                              static_cast<unsigned int>(place.Width),
                                              static_cast<unsigned int>(place.Height), 0, 0, 0);
    if (!window)
        return 0;
    // Placed as a program asks it, which a window manager honours.
    XSizeHints hints{};
    // USPosition and USSize mark the geometry as chosen by the user rather than by the program.
    hints.flags = USPosition | USSize;
    hints.x = place.X;
    hints.y = place.Y;
    hints.width = place.Width;
    hints.height = place.Height;
    XSetWMNormalHints(display, window, &hints);
    XMapWindow(display, window);
    // Moving and resizing again after mapping repeats the requested geometry, so it also holds if
    // a window manager placed the window when it was mapped.
    XMoveResizeWindow(display, window, place.X, place.Y, static_cast<unsigned int>(place.Width),
                      static_cast<unsigned int>(place.Height));
    // The sync waits until the server has handled every request above, so a caller that queries
    // the window next finds it mapped.
    XSync(display, False);
    return window;
}

void DestroyPlainWindow(Display* display, XWindowId window)
{
    XDestroyWindow(display, window);
    // Without the sync the destroy request could still sit in Xlib's buffer when the next step
    // runs.
    XSync(display, False);
}

void SyncDisplay(Display* display) { XSync(display, False); }

bool WindowManaged(Display* display, XWindowId window)
{
    // With only_if_exists False the atom is created if the server does not know it yet, so the
    // lookup below never uses an undefined atom.
    const Atom state = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // Only a property of type WM_STATE yields items. A missing property, or one of another type,
    // leaves count at 0, so found needs both a successful call and at least one item.
    const bool found = XGetWindowProperty(display, window, state, 0, 2, False, state, &type, &format, &count, &left,
                                          &data) == Success &&
                       count > 0;
    // Xlib may return a buffer even when count is 0, so it is freed on every path.
    if (data)
        XFree(data);
    return found;
}

PrivateDisplay::PrivateDisplay()
{
    int pipeEnds[2];
    // Xvfb writes its display number into the write end, and this process reads it from the read
    // end.
    if (pipe(pipeEnds) != 0) {
        Why = "no pipe";
        return;
    }
    // The parent's pid is taken before fork so that the child can tell whether its parent died
    // before prctl took effect.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        // If the parent is already gone, no death signal will ever arrive, so the child leaves
        // instead of running a server nobody stops.
        if (getppid() != parent)
            _exit(1);
        close(pipeEnds[0]);
        // Xvfb's input and output all go to /dev/null. The pipe's write end was opened without
        // close-on-exec, so Xvfb inherits it through exec.
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        const std::string fd = std::to_string(pipeEnds[1]);
        // -displayfd makes Xvfb choose a free display and write its number and a newline to the
        // given descriptor; -nolisten tcp keeps it off the network; -noreset stops it resetting
        // when its last client disconnects.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // The child reaches this only when exec fails; 127 is the status a shell gives for a
        // command it cannot find.
        _exit(127);
    }
    // The parent closes its copy of the write end, so read returns 0 once Xvfb exits or closes its
    // end, instead of waiting until the deadline.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        Why = "no process for Xvfb";
        return;
    }
    // Pid is set before the wait, so the destructor stops the server even when the steps below
    // give up.
    Pid = child;
    // Xvfb writes its display number once it takes connections.
    std::string number;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
        // Each poll waits 200 ms at most, so the 60 s deadline is checked at least that often; a
        // timeout or an interrupted poll just loops.
        if (poll(&ready, 1, 200) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        // End of file or a read error means Xvfb closed the pipe before a whole line arrived.
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    // A number counts only once its newline has arrived; partial digits alone are a failure.
    if (number.empty() || number.find('\n') == std::string::npos) {
        Why = "Xvfb did not start (is it installed?)";
        return;
    }
    // The newline is dropped, so "12\n" becomes the name ":12".
    number.pop_back();
    Name = ":" + number;
    Open = XOpenDisplay(Name.c_str());
    if (!Open)
        Why = "cannot open " + Name;
}

PrivateDisplay::~PrivateDisplay()
{
    // The children are stopped in order: openbox, which is a client of the server, then this
    // connection, then Xvfb itself. waitpid reaps each child so none is left as a zombie.
    if (WindowManagerPid > 0) {
        kill(WindowManagerPid, SIGTERM);
        waitpid(WindowManagerPid, nullptr, 0);
    }
    if (Open)
        XCloseDisplay(Open);
    if (Pid > 0) {
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
    }
}

bool PrivateDisplay::StartWindowManager()
{
    // openbox needs the private server and its connection, which the probes below use.
    if (!Open)
        return false;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        // DISPLAY points openbox at this private server rather than at the display the other tests
        // share.
        setenv("DISPLAY", Name.c_str(), 1);
        // --sm-disable keeps openbox from connecting to a session manager.
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return false;
    WindowManagerPid = child;
    // openbox names itself on the root window before it takes windows in: it
    // is ready once a window mapped now is taken in (one mapped in between
    // never is, so each try maps a new one).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // If openbox has already exited (for example because exec failed with 127), it is reaped
        // here and its pid cleared, so the destructor does not signal a pid that may have been
        // reused.
        if (waitpid(child, nullptr, WNOHANG) == child) {
            WindowManagerPid = -1;
            return false;
        }
        // Until WindowManagerHasFullScreen reports true, the loop polls every 50 ms without
        // mapping a probe.
        if (!WindowManagerHasFullScreen(Open)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        const XWindowId probe = CreatePlainWindow(Open, {0, 0, 10, 10});
        bool taken = false;
        // Each probe gets up to ten looks 50 ms apart, about half a second, before it is dropped.
        for (int look = 0; look < 10 && !taken; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            XSync(Open, False);
            taken = WindowManaged(Open, probe);
        }
        // The probe is destroyed whether or not it was taken in, so no test window is left on the
        // display.
        DestroyPlainWindow(Open, probe);
        if (taken)
            return true;
    }
    // openbox is left running after a timeout; its pid stays set, so the destructor still stops
    // it.
    return false;
}

bool PrivateDisplay::SetLayout(const std::string& arguments) const
{
    if (!Open)
        return false;
    // All of setxkbmap's output is discarded, so only the exit status tells success from failure.
    const std::string command = "setxkbmap -display " + Name + " " + arguments + " >/dev/null 2>&1";
    // std::system returns non-zero when the shell cannot run setxkbmap as well as when setxkbmap
    // fails.
    if (std::system(command.c_str()) != 0)
        return false;
    // Syncing makes this connection catch up with the server after the layout change.
    XSync(Open, False);
    return true;
}
