#include "MatchFixtures.h"
#include "match/FrameClock.h"
#include "match/MatchBanner.h"
#include "match/MatchLoop.h"
#include "match/WindowEvents.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

sf::Event KeyPress(sf::Keyboard::Key key)
{
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{key, false, false, false, false};
    return event;
}

// One frame of a scripted match: the events it polls and how long it takes.
struct ScriptedFrame {
    std::vector<sf::Event> Events;
    float Seconds = 0.02f;
};

// Plays RunMatch for the frames of the script (fewer if the window closes),
// with frames of the scripted lengths; returns what each frame left.
class MatchScript {
public:
    explicit MatchScript(std::vector<ScriptedFrame> frames) : Frames(std::move(frames)) {}

    ~MatchScript()
    {
        MatchTestSeams = MatchSeams();
        FrameTimeSource = nullptr;
    }

    std::vector<MatchFrameReport> Play(std::function<void(int)> beforePresent = nullptr)
    {
        std::vector<MatchFrameReport> reports;
        std::size_t polled = 0;
        int frame = 0;
        // The clock reads the time once when it starts and once per frame.
        std::size_t clockReads = 0;
        FrameTimeSource = [this, &clockReads] {
            double now = 0.0;
            for (std::size_t i = 0; i < clockReads && i < Frames.size(); ++i)
                now += Frames[i].Seconds;
            ++clockReads;
            return now;
        };
        MatchTestSeams.PollEvent = [this, &polled, &frame](sf::Event& event) {
            const std::vector<sf::Event>& events = Frames[static_cast<std::size_t>(frame)].Events;
            if (polled == events.size())
                return false;
            event = events[polled++];
            return true;
        };
        MatchTestSeams.BeforePresent = [&frame, &beforePresent] {
            if (beforePresent)
                beforePresent(frame);
        };
        MatchTestSeams.AfterFrame = [this, &reports, &polled, &frame](const MatchFrameReport& report) {
            reports.push_back(report);
            polled = 0;
            ++frame;
            return static_cast<std::size_t>(frame) < Frames.size();
        };
        RunMatch(50.0f, 50.0f);
        return reports;
    }

private:
    std::vector<ScriptedFrame> Frames;
};

const sf::Event P = KeyPress(sf::Keyboard::P);
const sf::Event Space = KeyPress(sf::Keyboard::Space);
const sf::Event F = KeyPress(sf::Keyboard::F);
const sf::Event Escape = KeyPress(sf::Keyboard::Escape);
const sf::Event W = KeyPress(sf::Keyboard::W);

sf::Event Focus(sf::Event::EventType type)
{
    sf::Event event{};
    event.type = type;
    return event;
}
const sf::Event FocusLost = Focus(sf::Event::LostFocus);
const sf::Event FocusGained = Focus(sf::Event::GainedFocus);

class MatchLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenTestWindow();
        ClearWorld();
        PlaceBlock(45, 0, 45, Tint{0.9f, 0.2f, 0.2f});
    }
};

}  // namespace

TEST_F(MatchLoopTest, PauseKeysFlipThePauseState)
{
    struct Case {
        const char* name;
        std::vector<std::vector<sf::Event>> events;  // per frame
        std::vector<bool> paused;                     // per frame
        bool keepsFocus = false;                      // the window's answer after a loss
    };
    const Case cases[] = {
        {"P pauses and resumes", {{P}, {}, {P}, {}}, {true, true, false, false}},
        {"Space pauses and resumes", {{Space}, {}, {Space}}, {true, true, false}},
        {"P and Space in one frame cancel", {{P, Space}, {}}, {false, false}},
        {"P then Space", {{P}, {Space}}, {true, false}},
        {"three presses in one frame", {{P, P, Space}}, {true}},
        {"other keys leave it", {{W}, {P}, {W}}, {false, true, true}},
        {"losing the focus pauses", {{}, {FocusLost}, {}}, {false, true, true}},
        {"and stays paused when the focus comes back", {{FocusLost}, {FocusGained}, {}}, {true, true, true}},
        {"losing it while paused leaves it paused", {{P}, {FocusLost}, {}}, {true, true, true}},
        {"P resumes after a loss of focus", {{FocusLost}, {FocusGained, P}, {}}, {true, false, false}},
        {"lost and regained in one frame (F re-creates the window)", {{FocusLost, FocusGained}, {}},
         {false, false}},
        {"regained, then lost again in one frame", {{FocusGained, FocusLost}, {}}, {true, true}},
        {"a loss while the window keeps the keyboard (a grab)", {{FocusLost}, {}}, {false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptedFrame> frames;
        for (const auto& events : c.events)
            frames.push_back(ScriptedFrame{events, 0.02f});
        MatchScript script(frames);
        const bool keepsFocus = c.keepsFocus;
        MatchTestSeams.HasFocus = [keepsFocus] { return keepsFocus; };
        const std::vector<MatchFrameReport> reports = script.Play();
        ASSERT_EQ(reports.size(), c.paused.size());
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].Frame, static_cast<int>(i));
            EXPECT_EQ(reports[i].Paused, c.paused[i]) << "frame " << i;
        }
    }
}

TEST_F(MatchLoopTest, EscapeClosesTheWindowAndEndsTheMatchAfterItsFrame)
{
    const std::vector<MatchFrameReport> reports = MatchScript({{{}}, {{Escape}}, {{}}, {{}}}).Play();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].Paused);
    EXPECT_FALSE(MainWindowOpen());
}

TEST_F(MatchLoopTest, ClosedWindowRunsNoFrame)
{
    MainWindow->close();
    EXPECT_TRUE(MatchScript(std::vector<ScriptedFrame>(1)).Play().empty());
}

TEST_F(MatchLoopTest, FTogglesTheWindowAndLeavesThePause)
{
    const std::vector<MatchFrameReport> reports =
        MatchScript({{{P}}, {{F}}, {{}}, {{F}}, {{}}, {{P}}}).Play();
    ASSERT_EQ(reports.size(), 6u);
    const bool paused[] = {true, true, true, true, true, false};
    for (std::size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].Paused, paused[i]) << "frame " << i;
    EXPECT_FALSE(FullscreenMode);
    EXPECT_TRUE(MainWindowOpen());
    EXPECT_EQ(WindowTitle(), "Quarrendel");
    EXPECT_EQ(MainWindow->getSize(), sf::Vector2u(800u, 600u));
}

TEST_F(MatchLoopTest, ClockIsResetInPausedFrames)
{
    // A long pause: resuming advances by one frame's duration only.
    const std::vector<MatchFrameReport> reports =
        MatchScript({{{}, 0.02f}, {{P}, 0.03f}, {{}, 5.0f}, {{}, 7.0f}, {{P}, 0.04f}, {{}, 0.05f}}).Play();
    ASSERT_EQ(reports.size(), 6u);
    const float seconds[] = {0.02f, 0.03f, 5.0f, 7.0f, 0.04f, 0.05f};
    const bool paused[] = {false, true, true, true, false, false};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_NEAR(reports[i].FrameSeconds, seconds[i], 1e-6f) << "frame " << i;
        EXPECT_EQ(reports[i].Paused, paused[i]) << "frame " << i;
    }
}

TEST_F(MatchLoopTest, BannerShowsThePauseFromTheFrameAfterPausing)
{
    // A frame shows the line the previous one left.
    const std::vector<MatchFrameReport> reports = MatchScript({{{}}, {{P}}, {{}}, {{P}}, {{}}}).Play();
    ASSERT_EQ(reports.size(), 5u);
    const char* left[] = {"", PausedLine, PausedLine, "", ""};
    for (std::size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].BannerLine, left[i]) << "frame " << i;
}

TEST(MatchBanner, EmptyAtThreeHundredInSizeThirtyFive)
{
    const sf::Text banner = MakeBannerText();
    EXPECT_TRUE(banner.getString().isEmpty());
    EXPECT_EQ(banner.getCharacterSize(), 35u);
    EXPECT_EQ(banner.getPosition(), sf::Vector2f(300.0f, 300.0f));
    EXPECT_EQ(banner.getFont(), &GameFont);
    EXPECT_EQ(banner.getFillColor(), sf::Color::White);
}

TEST_F(MatchLoopTest, FirstFrameLooksAtTheOriginThenFollowsTheFocus)
{
    std::vector<Camera> seen;
    MatchScript({{{}}, {{}}}).Play([&seen](int) { seen.push_back(SceneCamera); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Eye.x, 100.0f);
    EXPECT_EQ(seen[0].Eye.y, 0.0f);
    EXPECT_EQ(seen[0].Eye.z, 100.0f);
    EXPECT_EQ(seen[0].FocusX, 0.0f);
    EXPECT_EQ(seen[0].FocusZ, 0.0f);
    EXPECT_EQ(seen[1].Eye.x, 10.0f);
    EXPECT_EQ(seen[1].Eye.y, 30.0f);
    EXPECT_EQ(seen[1].Eye.z, 10.0f);
}

TEST_F(MatchLoopTest, MissingOrBrokenBloomFileStillDrawsTheWorld)
{
    struct Case {
        const char* name;
        const char* shader;  // null: no file
    };
    const Case cases[] = {{"missing", nullptr}, {"broken", "void main( {"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = MakeTempDir(std::string("match-bloom-") + c.name);
        if (c.shader)
            std::ofstream(dir / "bloom.sfx") << c.shader;
        ScopedDataDirectory inDir(dir);
        std::ostringstream errors;
        std::streambuf* previous = sf::err().rdbuf(errors.rdbuf());
        // The second frame looks at the focus (0, 0) from (10, 30, 10).
        PlaceBlock(2, 0, 2, Tint{0.9f, 0.2f, 0.2f});
        sf::Color colour;
        MatchScript({{{}}, {{}}}).Play([&colour](int frame) {
            if (frame == 1)
                colour = TopFaceColour(2, 2);
        });
        sf::err().rdbuf(previous);
        EXPECT_FALSE(errors.str().empty());
        EXPECT_GT(colour.r, 150);
        EXPECT_LT(colour.g, 100);
    }
}

TEST_F(MatchLoopTest, TheEffectCoversEverythingButTheBanner)
{
    // An effect of one constant colour: the world, the combatants and their
    // status lines all take that colour; only the banner, drawn after the
    // effect, shows through.
    if (GameFont.getInfo().family.empty())
        GameFont.loadFromFile("/usr/share/fonts/truetype/freefont/FreeSansBold.ttf");
    const auto dir = MakeTempDir("match-bloom-constant");
    std::ofstream(dir / "bloom.sfx") << "void main() { gl_FragColor = vec4(0.2, 0.4, 0.6, 1.0); }\n";
    ScopedDataDirectory inDir(dir);
    sf::Image picture;
    MatchScript({{{P}}, {{}}}).Play([&picture](int frame) {
        if (frame == 1)
            picture = ReadWindow();
    });
    ASSERT_EQ(picture.getSize(), sf::Vector2u(800u, 600u));
    sf::Text banner = MakeBannerText();
    banner.setString(PausedLine);
    sf::FloatRect box = banner.getGlobalBounds();
    box.left -= 2.0f;
    box.top -= 2.0f;
    box.width += 4.0f;
    box.height += 4.0f;
    int wrong = 0;
    int bannerWhite = 0;
    for (unsigned int y = 0; y < 600; ++y)
        for (unsigned int x = 0; x < 800; ++x) {
            const sf::Color got = picture.getPixel(x, y);
            if (box.contains(static_cast<float>(x), static_cast<float>(y))) {
                bannerWhite += got.r > 200 && got.g > 200 && got.b > 200 ? 1 : 0;
                continue;
            }
            const bool constant = std::abs(got.r - 51) <= 1 && std::abs(got.g - 102) <= 1 && std::abs(got.b - 153) <= 1;
            if (!constant && ++wrong <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(got.r) << ", " << int(got.g) << ", "
                              << int(got.b);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(bannerWhite, 200);
}

// Events the X server holds for the window when a frame starts, sent in one
// flush: every one is handled in that frame, in order, even those queued
// behind a close request or an F, which close or re-create the window.
TEST_F(MatchLoopTest, EveryQueuedEventIsHandledInItsFrameInOrder)
{
    const struct {
        const char* Name;
        std::vector<std::string> Events;
        bool Fullscreen;
        bool Paused;
    } cases[] = {
        {"F then P keeps the pause", {"f", "p"}, true, true},
        {"F, F returns to a window", {"f", "f"}, false, false},
        // Last: a window left closed ends the test.
        {"close then F re-opens the window full screen", {"close", "f"}, true, false},
        {"close, F, then P", {"close", "f", "p"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (FullscreenMode)
            ToggleWindowMode();
        OpenTestWindow();
        SendWindowEvents(c.Events);
        std::vector<MatchFrameReport> reports;
        MatchTestSeams.AfterFrame = [&reports](const MatchFrameReport& report) {
            reports.push_back(report);
            return false;
        };
        RunMatch(50.0f, 50.0f);
        MatchTestSeams = MatchSeams();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].Paused, c.Paused);
        EXPECT_EQ(FullscreenMode, c.Fullscreen);
        ASSERT_TRUE(MainWindowOpen());
        EXPECT_EQ(WindowTitle(), "Quarrendel");
        if (FullscreenMode)
            ToggleWindowMode();
    }
}

TEST_F(MatchLoopTest, APausedMatchScrollsTheViewUnderTheMouse)
{
    // Paused from the first frame, so the player's update never sets the
    // focus: only the edge scrolling of paused frames moves it, by 10 units a
    // second of each frame.
    const struct {
        const char* Name;
        int MouseX;
        int MouseY;
        float FocusX;
        float FocusZ;
    } cases[] = {
        {"right edge", 790, 300, 6.0f, -6.0f},
        {"top edge", 400, 10, -6.0f, -6.0f},
        {"middle", 400, 300, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GameInput->SetMousePosition(c.MouseX, c.MouseY);
        const std::vector<MatchFrameReport> reports =
            MatchScript({{{P}, 0.1f}, {{}, 0.2f}, {{}, 0.3f}}).Play();
        ASSERT_EQ(reports.size(), 3u);
        EXPECT_TRUE(reports[2].Paused);
        EXPECT_NEAR(SceneCamera.FocusX, c.FocusX, 1e-4f);
        EXPECT_NEAR(SceneCamera.FocusZ, c.FocusZ, 1e-4f);
    }
    GameInput->SetMousePosition(400, 300);
}

// A paused match is drawn again only when its picture changes: every frame
// while the view scrolls under the pointer, but once the pause is shown and
// the view stands still, not until the half-second repaint (the test's
// frames take far less).
TEST_F(MatchLoopTest, APausedMatchIsDrawnWhileItsViewScrollsAndIdlesWhileItStandsStill)
{
    const struct {
        const char* Name;
        int MouseX;
        int MouseY;
        int Presented;  // of eight frames
    } cases[] = {
        {"scrolling at the right edge", 790, 300, 8},
        // The frame of the P, the first view of the focus after the start's,
        // and the pass after a change; then nothing.
        {"still in the middle", 400, 300, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GameInput->SetMousePosition(c.MouseX, c.MouseY);
        std::vector<ScriptedFrame> frames(8, ScriptedFrame{{}, 0.02f});
        frames[0].Events = {P};
        int presented = 0;
        MatchScript(frames).Play([&presented](int) { ++presented; });
        EXPECT_EQ(presented, c.Presented);
    }
    GameInput->SetMousePosition(400, 300);
}
