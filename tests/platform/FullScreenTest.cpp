#include "platform/FullScreen.h"

#include "XDisplays.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Polls the display until `done` holds or `seconds` pass.
bool WaitFor(Display* display, const std::function<bool()>& done, double seconds = 5.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        SyncDisplay(display);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// Full screen covers the monitor the window is on.
TEST(FullScreen, ChoosesTheMonitorTheWindowIsOn)
{
    const ScreenRect left{0, 0, 1920, 1080};
    const ScreenRect right{1920, 0, 1280, 1024};
    const std::vector<ScreenRect> two{left, right};
    const struct {
        const char* Name;
        std::vector<ScreenRect> Monitors;
        ScreenRect Window;
        std::optional<ScreenRect> Monitor;
    } cases[] = {
        {"inside the left one", two, {100, 100, 800, 600}, left},
        {"inside the right one", two, {2000, 100, 800, 600}, right},
        {"mostly on the right one", two, {1800, 100, 800, 600}, right},
        {"mostly on the left one", two, {1500, 100, 800, 600}, left},
        {"half on each: the first", two, {1520, 100, 800, 600}, left},
        {"below the right one, off every monitor", two, {2400, 1100, 800, 600}, right},
        {"left of everything", two, {-900, 0, 800, 600}, left},
        {"one monitor", {left}, {3000, 3000, 10, 10}, left},
        {"no monitor", {}, {0, 0, 800, 600}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorOfWindow(c.Monitors, c.Window), c.Monitor) << c.Name;
}

// Without a display nothing happens and nothing is reported.
TEST(FullScreen, WithoutADisplayNothingHappens)
{
    EXPECT_FALSE(SetFullScreen(nullptr, 0, true));
    EXPECT_TRUE(DisplayMonitors(nullptr).empty());
    EXPECT_FALSE(WindowManagerHasFullScreen(nullptr));
}

// Full screen asked for twice, then left: the window goes back to the place
// and size it had before the first, on a display of the test's own without
// a window manager (the window moved by the game) and under openbox (the
// window manager's full-screen state).
TEST(FullScreen, EnteredTwiceThenLeftTheWindowGoesBackToItsPlace)
{
    const ScreenRect screen{0, 0, 1024, 768};
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        PrivateDisplay display;
        if (!display.Connection()) {
            GTEST_SKIP() << display.Problem();
        }
        Display* x = display.Connection();
        if (managed) {
            ASSERT_TRUE(display.StartWindowManager()) << "openbox did not start";
        }
        const XWindowId window = CreatePlainWindow(x, {300, 200, 800, 600});
        ASSERT_NE(window, 0u);
        // Its place once the window manager, if any, has taken it in and
        // framed it: the same in two looks a tenth of a second apart.
        std::optional<ScreenRect> windowed;
        ASSERT_TRUE(WaitFor(x, [&] {
            if (managed && !WindowManaged(x, window))
                return false;
            const std::optional<ScreenRect> before = WindowOnScreen(x, window);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            SyncDisplay(x);
            windowed = WindowOnScreen(x, window);
            return windowed && windowed == before && windowed->X >= 300 && windowed->Y >= 200 &&
                   windowed->Width == 800;
        })) << "the window never came to its place";

        EXPECT_EQ(SetFullScreen(x, window, true), screen);
        EXPECT_TRUE(WaitFor(x, [&] { return WindowOnScreen(x, window) == screen; })) << "no full screen";
        EXPECT_EQ(SetFullScreen(x, window, true), screen) << "entered again";
        EXPECT_EQ(SetFullScreen(x, window, false), windowed) << "where it is meant to go back to";
        std::optional<ScreenRect> left;
        EXPECT_TRUE(WaitFor(x, [&] { return (left = WindowOnScreen(x, window)) == windowed; }))
            << "left full screen at " << (left ? left->X : -1) << ", " << (left ? left->Y : -1) << ", "
            << (left ? left->Width : -1) << " x " << (left ? left->Height : -1);
        DestroyPlainWindow(x, window);
    }
}
