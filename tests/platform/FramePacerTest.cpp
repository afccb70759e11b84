// The pace of presented frames, on a clock the test moves: how long the pacer
// sleeps after frames of given lengths, and the pace BRIMOLUND_FPS asks for.
#include "platform/FramePacer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// A clock that only moves when a frame's work or a sleep moves it; the sleep
// may overrun by a fixed amount, as a real one does.
struct FakeTime {
    double Now = 100.0;
    double Overrun = 0.0;
    std::vector<double> Sleeps;

    FramePacer Pacer(double rate)
    {
        return FramePacer(rate, [this] { return Now; }, [this](double seconds) {
            Sleeps.push_back(seconds);
            Now += seconds + Overrun;
        });
    }
};

}  // namespace

TEST(FramePacer, SleepsOutTheRestOfEachFrame)
{
    struct Case {
        const char* What;
        double Rate;
        double Overrun;
        std::vector<double> Work;    // each frame's drawing, before AfterPresent
        std::vector<double> Sleeps;  // what the pacer sleeps after each (0: none)
    };
    const Case cases[] = {
        {"the first frame has nothing to measure from", 50.0, 0.0, {0.005}, {0.0}},
        {"short frames are stretched to 20 ms", 50.0, 0.0, {0.005, 0.005, 0.012}, {0.0, 0.015, 0.008}},
        {"a frame longer than the period does not sleep", 50.0, 0.0, {0.005, 0.030, 0.005}, {0.0, 0.0, 0.015}},
        {"a slow frame is not made up for", 50.0, 0.0, {0.001, 0.100, 0.001, 0.001}, {0.0, 0.0, 0.019, 0.019}},
        {"an overrunning sleep lengthens its own frame only", 50.0, 0.002, {0.005, 0.005, 0.005},
         {0.0, 0.015, 0.015}},
        {"a display that paces itself leaves nothing to sleep", 50.0, 0.0, {0.020, 0.020, 0.021}, {0.0, 0.0, 0.0}},
        {"no pacing at 0", 0.0, 0.0, {0.001, 0.001}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        FakeTime time;
        time.Overrun = c.Overrun;
        FramePacer pacer = time.Pacer(c.Rate);
        for (std::size_t frame = 0; frame < c.Work.size(); ++frame) {
            time.Now += c.Work[frame];
            const std::size_t before = time.Sleeps.size();
            pacer.AfterPresent();
            const double slept = time.Sleeps.size() > before ? time.Sleeps.back() : 0.0;
            EXPECT_NEAR(slept, c.Sleeps[frame], 1e-9) << c.What << ", frame " << frame;
        }
    }
}

TEST(FramePacer, BrimolundFpsNamesThePace)
{
    struct Case {
        const char* Value;  // null: unset
        std::optional<double> Rate;
        bool Said;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, false}, {"0", 0.0, false},          {"144", 144.0, false},
        {"59.94", 59.94, false},        {"", std::nullopt, true},     {"fast", std::nullopt, true},
        {"-30", std::nullopt, true},    {"60fps", std::nullopt, true}, {"inf", std::nullopt, true},
        {"nan", std::nullopt, true},
    };
    for (const Case& c : cases) {
        std::ostringstream said;
        EXPECT_EQ(ParseFramesPerSecond(c.Value, said), c.Rate) << (c.Value ? c.Value : "(unset)");
        EXPECT_EQ(said.str().empty(), !c.Said) << (c.Value ? c.Value : "(unset)") << ": " << said.str();
        if (c.Said) {
            EXPECT_EQ(said.str().find('\n'), said.str().size() - 1) << "one line";
        }
    }
}

TEST(FramePacer, AnUnknownDisplayHasNoRate) { EXPECT_EQ(DisplayRefreshRate(nullptr), std::nullopt); }
