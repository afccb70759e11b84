// The winner and its two seconds, played through RunMatch with scripted
// frame times and events: the match ends at the end of the ninth winner
// frame of 0.25 seconds, a pause freezes WinTimer, and a frame in which the
// last survivor dies ends on "Bot3 Wins".
#include "CombatFixture.h"

#include "match/FrameClock.h"
#include "match/MatchCombatants.h"
#include "match/MatchLoop.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Frame {
    float Seconds = 0.25f;
    bool PressP = false;
};

// What a frame left: the report of RunMatch and the WinTimer after it.
struct Seen {
    MatchFrameReport Report;
    float WinTimer = 0.0f;
};

// Plays RunMatch(50, 50) over the frames (fewer when it ends first), with the
// combatants arranged by the given function before the first frame.
std::vector<Seen> PlayMatch(const std::vector<Frame>& frames,
                            std::function<void(MatchCombatants&)> arrange,
                            std::function<void(int)> beforePresent = nullptr)
{
    std::vector<Seen> seen;
    MatchCombatants* match = nullptr;
    std::size_t clockReads = 0;
    std::size_t frame = 0;
    bool polled = false;
    FrameTimeSource = [&] {
        double now = 0.0;
        for (std::size_t i = 0; i < clockReads && i < frames.size(); ++i)
            now += frames[i].Seconds;
        ++clockReads;
        return now;
    };
    MatchTestSeams.AfterSetUp = [&](MatchCombatants& combatants) {
        match = &combatants;
        arrange(combatants);
    };
    MatchTestSeams.PollEvent = [&](sf::Event& event) {
        if (polled || !frames[frame].PressP)
            return false;
        polled = true;
        event.type = sf::Event::KeyPressed;
        event.key = sf::Event::KeyEvent{sf::Keyboard::P, false, false, false, false};
        return true;
    };
    MatchTestSeams.BeforePresent = [&] {
        if (beforePresent)
            beforePresent(static_cast<int>(frame));
    };
    MatchTestSeams.AfterFrame = [&](const MatchFrameReport& report) {
        seen.push_back(Seen{report, match->WinTimer});
        polled = false;
        ++frame;
        return frame < frames.size();
    };
    RunMatch(50.0f, 50.0f);
    MatchTestSeams = MatchSeams();
    FrameTimeSource = nullptr;
    return seen;
}

void BotsDead(MatchCombatants& match)
{
    match.Bot1.Health = 0.0f;
    match.Bot2.Health = 0.0f;
    match.Bot3.Health = 0.0f;
}

}  // namespace

class MatchWinnerTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        OpenTestWindow();
        FlatWorld(6);
    }
};

TEST_F(MatchWinnerTest, QuarterSecondFramesEndAtTheNinthWinnerFrame)
{
    const std::vector<Seen> seen = PlayMatch(std::vector<Frame>(20), BotsDead);
    ASSERT_EQ(seen.size(), 9u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].Report.BannerLine, "Player Wins") << "frame " << i;
        EXPECT_EQ(seen[i].WinTimer, 0.25f * static_cast<float>(i + 1)) << "frame " << i;
    }
}

TEST_F(MatchWinnerTest, PauseFreezesTheWinTimer)
{
    std::vector<Frame> frames(20);
    frames[3].PressP = true;   // frames 3 to 5 paused, long ones
    frames[3].Seconds = 5.0f;
    frames[4].Seconds = 7.0f;
    frames[6].PressP = true;   // running again from frame 6
    const std::vector<Seen> seen = PlayMatch(frames, BotsDead);
    ASSERT_EQ(seen.size(), 12u) << "nine running frames and three paused ones";
    EXPECT_EQ(seen[2].WinTimer, 0.75f);
    for (std::size_t i = 3; i <= 5; ++i) {
        EXPECT_TRUE(seen[i].Report.Paused);
        EXPECT_EQ(seen[i].WinTimer, 0.75f) << "frame " << i;
        EXPECT_EQ(seen[i].Report.BannerLine, "Game Paused");
    }
    EXPECT_EQ(seen[6].WinTimer, 1.0f);
    EXPECT_EQ(seen[6].Report.BannerLine, "Player Wins");
    EXPECT_EQ(seen.back().WinTimer, 2.25f);
}

TEST_F(MatchWinnerTest, TheLastSurvivorDyingEndsOnBotThree)
{
    std::vector<Frame> frames(10);
    frames[0].Seconds = 0.0f;  // bot 3 stands still in the first frame
    const std::vector<Seen> seen = PlayMatch(frames, [](MatchCombatants& match) {
        match.ThePlayer.Health = 0.0f;
        match.Bot1.Health = 0.0f;
        match.Bot2.Health = 0.0f;
        match.Bot3.Health = 1.0f;
        // A bullet of bot 1 one unit above bot 3's feet, at (50, -4, 90).
        FireBullet(50.0f, -4.0f, 90.0f, 1.0f, 0.0f, 1);
    });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Report.BannerLine, "Bot3 Wins");
    EXPECT_EQ(seen[0].WinTimer, 0.0f);
    EXPECT_EQ(seen[1].WinTimer, 1.0f) << "all four checks hold";
    EXPECT_EQ(seen[2].WinTimer, 2.0f);
    EXPECT_EQ(seen[3].WinTimer, 3.0f);
    EXPECT_EQ(seen[3].Report.BannerLine, "Bot3 Wins");
}

// A running match seen from the player: the red figures, white bullets and
// the status lines. BRIMOLUND_SCREENSHOT=<file.png> keeps the picture.
TEST_F(MatchWinnerTest, RunningMatchShowsFiguresBulletsAndStatusLines)
{
    if (GameFont.getInfo().family.empty())
        GameFont.loadFromFile("/usr/share/fonts/truetype/freefont/FreeSansBold.ttf");
    for (int x = 30; x < 45; ++x)
        SetColumn(x, 40, 3);  // a ridge to stand out
    std::fill_n(&TintGrid[0][0][0], WorldCells, Tint{0.25f, 0.45f, 0.25f});
    std::vector<Frame> frames(12, Frame{0.1f, false});
    int redPixels = 0;
    int whitePixels = 0;
    const std::vector<Seen> seen = PlayMatch(
        frames,
        [](MatchCombatants& match) {
            // Everyone within sight of the player, each shooting.
            match.Bot1.PosX = match.Bot1.PrevX = 58.0f;
            match.Bot2.PosX = match.Bot2.PrevX = 42.0f;
            match.Bot3.PosZ = match.Bot3.PrevZ = 58.0f;
            match.Bot2.Health = 0.0f;  // its line is missing
            GameInput->SetMouseButton(sf::Mouse::Left, true);
            GameInput->SetMousePosition(600, 200);
        },
        [&](int frame) {
            if (frame != 11)
                return;
            sf::Texture picture;
            picture.create(800, 600);
            picture.update(*MainWindow);
            const sf::Image image = picture.copyToImage();
            for (unsigned y = 200; y < 600; ++y)
                for (unsigned x = 0; x < 800; ++x) {
                    const sf::Color c = image.getPixel(x, y);
                    redPixels += c.r > c.g + 40 && c.g == c.b;
                    whitePixels += c.r > 200 && c.g > 200 && c.b > 200;
                }
            if (const char* file = std::getenv("BRIMOLUND_SCREENSHOT"))
                image.saveToFile(file);
        });
    GameInput->ReleaseAll();
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_GT(redPixels, 500);
    EXPECT_GT(whitePixels, 0);
}
