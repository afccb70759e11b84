#include "platform/FullScreen.h"

#include <gtest/gtest.h>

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
