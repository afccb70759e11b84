#include "MatchFixtures.h"
#include "combat/Bullet.h"
#include "frontend/MapRecipes.h"
#include "match/BloomEffect.h"
#include "match/WindowEvents.h"
#include "match/WorldRenderer.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SFML/OpenGL.hpp>
#include <GL/glext.h>
#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Turns every pixel of the window into its complement, so a test sees both
// that the effect covers the window and that the copy is the right way up.
constexpr const char* InvertShader =
    "uniform sampler2D framebuffer;\n"
    "void main()\n"
    "{\n"
    "    vec4 colour = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
    "    gl_FragColor = vec4(1.0 - colour.rgb, 1.0);\n"
    "}\n";

std::string WriteShader(const std::string& dirName, const std::string& text)
{
    const auto path = MakeTempDir(dirName) / "bloom.sfx";
    std::ofstream(path) << text;
    return path.string();
}

// Adds half of each pixel's red to its green: light where the picture is red.
constexpr const char* RedGlowShader =
    "uniform sampler2D framebuffer;\n"
    "void main()\n"
    "{\n"
    "    vec4 colour = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
    "    gl_FragColor = vec4(colour.r, colour.g + 0.5 * colour.r, colour.b, 1.0);\n"
    "}\n";

// Returns its input: adds no light.
constexpr const char* IdentityShader =
    "uniform sampler2D framebuffer;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
    "}\n";

// The given colour over the top half of the window, black below.
void PaintTopHalf(sf::Color colour)
{
    const sf::Vector2u size = WindowSize();
    const GLsizei half = static_cast<GLsizei>(size.y / 2);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, static_cast<GLint>(size.y) - half, static_cast<GLsizei>(size.x), half);
    glClearColor(static_cast<float>(colour.r) / 255.0f, static_cast<float>(colour.g) / 255.0f,
                 static_cast<float>(colour.b) / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void PaintTopHalfRed() { PaintTopHalf(sf::Color::Red); }

sf::Event KeyPress(sf::Keyboard::Key key)
{
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{key, false, false, false, false};
    return event;
}

// The default camera over the middle of the world, and a cleared window to
// draw it in.
void ViewMiddleOfTheWorld()
{
    SceneCamera = Camera();
    SceneCamera.FocusX = 50.0f;
    SceneCamera.FocusZ = 50.0f;
    UpdateCamera(SceneCamera, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The 3-D state the match draws with survives the effect's 2-D drawing:
// lighting, depth, culling, no blending, the scene's projection as the
// current matrix, the whole window as viewport and the window as target.
void ExpectSceneStateKept()
{
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_PROJECTION);
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], 1.7320508f, 1e-5f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
}

}  // namespace

TEST(BloomEffect, FullSizeDrawsTheShadedWindowOverTheWholeWindow)
{
    OpenTestWindow();
    BloomEffect bloom(WriteShader("bloom-invert", InvertShader), 1);
    ASSERT_TRUE(bloom.IsLoaded());

    PaintTopHalfRed();
    bloom.Draw();
    EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(800u, 600u));
    EXPECT_EQ(ReadPixel(400, 100), sf::Color(0, 255, 255));
    EXPECT_EQ(ReadPixel(0, 0), sf::Color(0, 255, 255));
    EXPECT_EQ(ReadPixel(400, 500), sf::Color(255, 255, 255));
    EXPECT_EQ(ReadPixel(799, 599), sf::Color(255, 255, 255));

    ExpectSceneStateKept();
}

TEST(BloomEffect, FullSizeFollowsAResizedWindow)
{
    OpenTestWindow();
    BloomEffect bloom(WriteShader("bloom-resize", InvertShader), 1);
    ASSERT_TRUE(bloom.IsLoaded());
    ResizeTestWindow(640u, 480u);

    PaintTopHalfRed();
    bloom.Draw();
    EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(640u, 480u));
    EXPECT_EQ(ReadPixel(0, 0), sf::Color(0, 255, 255));
    EXPECT_EQ(ReadPixel(639, 479), sf::Color(255, 255, 255));
    EXPECT_EQ(ReadPixel(320, 230), sf::Color(0, 255, 255));
    EXPECT_EQ(ReadPixel(320, 250), sf::Color(255, 255, 255));

    ResizeTestWindow(800u, 600u);
}

TEST(BloomEffect, MissingOrBrokenFileIsReportedAndDrawsNothing)
{
    OpenTestWindow();
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing", (MakeTempDir("bloom-missing") / "bloom.sfx").string()},
        {"broken", WriteShader("bloom-broken", "this is not a shader {")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture errors;
        BloomEffect bloom(c.path);
        BloomEffect fullSize(c.path, 1);
        EXPECT_FALSE(bloom.IsLoaded());
        EXPECT_FALSE(errors.Text().empty());

        PaintTopHalfRed();
        bloom.Draw();
        fullSize.Draw();
        EXPECT_EQ(ReadPixel(400, 100), sf::Color(255, 0, 0, 0));
        EXPECT_EQ(ReadPixel(400, 500), sf::Color(0, 0, 0, 0));
    }
}

TEST(BloomEffect, ReducedAddsTheShadersLightAtTheRightPlaces)
{
    OpenTestWindow();
    BloomEffect bloom(WriteShader("bloom-reduced", RedGlowShader));
    ASSERT_TRUE(bloom.IsLoaded());
    PaintTopHalfRed();
    bloom.Draw();
    EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(200u, 150u));
    // Half of full red added as green over the red half, away from its edge
    // (where the scaled-up light fades); nothing over the black half.
    for (const sf::Vector2i at : {sf::Vector2i(400, 100), sf::Vector2i(10, 10), sf::Vector2i(790, 280)}) {
        const sf::Color colour = ReadPixel(at.x, at.y);
        EXPECT_EQ(colour.r, 255);
        EXPECT_NEAR(colour.g, 128, 3) << at.x << ", " << at.y;
        EXPECT_EQ(colour.b, 0);
    }
    EXPECT_EQ(ReadPixel(400, 500), sf::Color(0, 0, 0, 0));
    EXPECT_EQ(ReadPixel(5, 595), sf::Color(0, 0, 0, 0));

    ExpectSceneStateKept();
}

TEST(BloomEffect, ReducedLeavesThePictureWhereNoLightIsAdded)
{
    OpenTestWindow();
    BloomEffect bloom(WriteShader("bloom-identity", IdentityShader));
    ASSERT_TRUE(bloom.IsLoaded());
    ClearWorld();
    for (int x = 30; x < 70; ++x)
        for (int z = 30; z < 70; ++z)
            PlaceBlock(x, (x + z) % 3, z, Tint{0.1f * static_cast<float>(x % 10), 0.5f, 0.01f * static_cast<float>(z)});
    ViewMiddleOfTheWorld();
    DrawWorld();
    const sf::Image before = ReadWindow();
    bloom.Draw();
    const sf::Image after = ReadWindow();
    SceneCamera = Camera();
    int changed = 0;
    for (unsigned int y = 0; y < 600; ++y)
        for (unsigned int x = 0; x < 800; ++x)
            changed += before.getPixel(x, y) == after.getPixel(x, y) ? 0 : 1;
    EXPECT_EQ(changed, 0);
}

// Adds the given number of levels (of 255) of green to every pixel.
std::string GreenLightShader(int levels)
{
    return "uniform sampler2D framebuffer;\n"
           "void main()\n"
           "{\n"
           "    vec4 colour = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
           "    gl_FragColor = vec4(colour.r, colour.g + " +
           std::to_string(levels) + ".0 / 255.0, colour.b, 1.0);\n"
           "}\n";
}

TEST(BloomEffect, ReducedLeavesOutOnlyLightTooFaintToSee)
{
    OpenTestWindow();
    // Light of up to two levels is left out everywhere; three levels and
    // more reach the whole window.
    const struct {
        int Levels;
        int Added;
    } cases[] = {{1, 0}, {2, 0}, {3, 3}, {40, 40}};
    for (const auto& c : cases) {
        BloomEffect bloom(WriteShader("bloom-green-" + std::to_string(c.Levels), GreenLightShader(c.Levels)));
        ASSERT_TRUE(bloom.IsLoaded());
        glClearColor(0.25f, 0.25f, 0.25f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        const sf::Color before = ReadPixel(400, 300);
        bloom.Draw();
        for (const sf::Vector2i at : {sf::Vector2i(400, 300), sf::Vector2i(3, 3), sf::Vector2i(797, 597)}) {
            const sf::Color after = ReadPixel(at.x, at.y);
            EXPECT_EQ(after.r, before.r) << c.Levels;
            EXPECT_NEAR(after.g, before.g + c.Added, 1) << c.Levels << " at " << at.x << ", " << at.y;
            EXPECT_EQ(after.b, before.b) << c.Levels;
        }
    }
}

TEST(BloomEffect, ReducedFollowsResizesAndReCreatedWindows)
{
    OpenTestWindow();
    BloomEffect bloom(WriteShader("bloom-recreated", RedGlowShader));
    ASSERT_TRUE(bloom.IsLoaded());
    PaintTopHalfRed();
    bloom.Draw();

    // A new window has a new OpenGL context.
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    HandleWindowEvent(KeyPress(sf::Keyboard::F));
    ASSERT_TRUE(MainWindowOpen());
    PaintTopHalfRed();
    bloom.Draw();
    EXPECT_NEAR(ReadPixel(400, 100).g, 128, 3);
    EXPECT_EQ(ReadPixel(400, 500), sf::Color(0, 0, 0, 0));

    ResizeTestWindow(640u, 480u);
    PaintTopHalfRed();
    bloom.Draw();
    EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(160u, 120u));
    EXPECT_NEAR(ReadPixel(320, 100).g, 128, 3);
    EXPECT_EQ(ReadPixel(320, 400), sf::Color(0, 0, 0, 0));
    ResizeTestWindow(800u, 600u);
}

// Effects that darken or recolour: adding light cannot give their result, so
// the effect is drawn at full size, whatever the reduction. Over a picture
// whose top half is Top and whose bottom half is black, every pixel must take
// the effect's own colour.
TEST(BloomEffect, EffectsThatTakeLightAwayAreDrawnWholeOverTheWholeWindow)
{
    OpenTestWindow();
    constexpr const char* ConstantShader = "void main() { gl_FragColor = vec4(0.2, 0.4, 0.6, 1.0); }\n";
    const sf::Color constant(51, 102, 153);
    const struct {
        const char* Name;
        const char* Shader;
        sf::Color Top;  // the picture's top half
        sf::Color ShadedTop;
        sf::Color ShadedBottom;
    } cases[] = {
        {"constant colour", ConstantShader, sf::Color::Red, constant, constant},
        {"darkening",
         "uniform sampler2D framebuffer;\n"
         "void main() { gl_FragColor = vec4(0.5 * texture2D(framebuffer, gl_TexCoord[0].xy).rgb, 1.0); }\n",
         sf::Color::Red, sf::Color(128, 0, 0), sf::Color::Black},
        {"recolouring", InvertShader, sf::Color::Red, sf::Color(0, 255, 255), sf::Color::White},
        // Takes light from nothing but pure green, which the trial picture
        // lacks: the frame's own small picture shows it.
        {"darkening pure green only",
         "uniform sampler2D framebuffer;\n"
         "void main()\n"
         "{\n"
         "    vec4 colour = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
         "    bool green = colour.g > 0.99 && colour.r < 0.01 && colour.b < 0.01;\n"
         "    gl_FragColor = vec4(green ? 0.25 * colour.rgb : colour.rgb, 1.0);\n"
         "}\n",
         sf::Color::Green, sf::Color(0, 64, 0), sf::Color::Black},
        // Brighter than every pixel of the frame's small picture, which the
        // single lit pixels below miss: only the trial picture shows that the
        // effect takes light away.
        {"constant colour over single lit pixels", ConstantShader, sf::Color::Black, constant, constant},
    };
    for (const auto& c : cases)
        for (const unsigned int reduction : {BloomEffect::DefaultReduction, 1u}) {
            SCOPED_TRACE(std::string(c.Name) + ", reduction " + std::to_string(reduction));
            BloomEffect bloom(WriteShader("bloom-whole", c.Shader), reduction);
            ASSERT_TRUE(bloom.IsLoaded());
            PaintTopHalf(c.Top);
            if (c.Top == sf::Color::Black) {
                glEnable(GL_SCISSOR_TEST);
                glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
                // Pixels 0 and 3 of every four are not sampled when the
                // window is scaled down by 4.
                for (GLint y = 0; y < 600; y += 8)
                    for (GLint x = 0; x < 800; x += 8) {
                        glScissor(x, y, 1, 1);
                        glClear(GL_COLOR_BUFFER_BIT);
                    }
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glDisable(GL_SCISSOR_TEST);
            }
            bloom.Draw();
            EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(800u, 600u));
            const sf::Image after = ReadWindow();
            int wrong = 0;
            for (unsigned int y = 0; y < 600; ++y)
                for (unsigned int x = 0; x < 800; ++x) {
                    const sf::Color want = y < 300 ? c.ShadedTop : c.ShadedBottom;
                    const sf::Color got = after.getPixel(x, y);
                    const bool near = std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 &&
                                      std::abs(got.b - want.b) <= 1;
                    if (!near && ++wrong <= 3)
                        ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(got.r) << ", " << int(got.g) << ", "
                                      << int(got.b);
                }
            EXPECT_EQ(wrong, 0);
            ExpectSceneStateKept();
        }
}

// The game's own bloom only adds light, so it keeps the reduced pass on the
// brightest map, sunlit ice, and over the dark water of Island.
TEST(BloomEffect, TheGamesBloomKeepsTheReducedPassOnEveryMap)
{
    OpenTestWindow();
    ClearWorld();
    BloomEffect bloom(std::string(BRIMOLUND_SOURCE_DIR) + "/data/bloom.sfx");
    ASSERT_TRUE(bloom.IsLoaded());
    for (const MapRecipe* recipe : {&CanyonRecipe, &IceRecipe, &IslandRecipe}) {
        SCOPED_TRACE(recipe->LevelFile);
        ASSERT_TRUE(LoadTestMap(*recipe));
        ViewMiddleOfTheWorld();
        DrawWorld();
        bloom.Draw();
        EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(200u, 150u));
    }
    SceneCamera = Camera();
}

namespace {

// The most any channel of any pixel within [inner, outer] pixels (in x and
// y) of centre gained from before to after.
int MostLightAdded(const sf::Image& before, const sf::Image& after, sf::Vector2i centre, int inner, int outer)
{
    int most = 0;
    for (int dy = -outer; dy <= outer; ++dy)
        for (int dx = -outer; dx <= outer; ++dx) {
            const int x = centre.x + dx;
            const int y = centre.y + dy;
            if (std::max(std::abs(dx), std::abs(dy)) < inner || x < 0 || y < 0 || x >= 800 || y >= 600)
                continue;
            const sf::Color a = before.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const sf::Color b = after.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            most = std::max({most, b.r - a.r, b.g - a.g, b.b - a.b});
        }
    return most;
}

}  // namespace

// The game's bloom at the size the match runs it: a bullet over dark ground
// keeps a visible glow; lit ground (Island's sand, the brightest of it) adds
// none, and over a field of sunlit ice the effect fades to nothing (only
// where the ice is brightest may its edge glow on darker ground).
TEST(BloomEffect, TheGamesBloomGlowsAroundBulletsNotAroundLitGround)
{
    OpenTestWindow();
    ClearWorld();
    BloomEffect bloom(std::string(BRIMOLUND_SOURCE_DIR) + "/data/bloom.sfx");
    ASSERT_TRUE(bloom.IsLoaded());
    const Tint grass{0.0f, 0.4f, 0.0f};
    const Tint sand{0.89f, 0.66f, 0.48f};
    const Tint ice{0.92f, 0.92f, 0.92f};
    for (int x = 0; x < WorldWidth; ++x)
        for (int z = 0; z < WorldDepth; ++z) {
            const bool sandPatch = x >= 52 && x < 58 && z >= 40 && z < 46;
            const bool iceField = x >= 36 && x < 46 && z >= 50 && z < 60;
            PlaceBlock(x, 0, z, sandPatch ? sand : iceField ? ice : grass);
        }
    ViewMiddleOfTheWorld();
    DrawWorld();
    Bullet bullet;
    bullet.PosX = 47.0f;
    bullet.PosY = 1.0f;
    bullet.PosZ = 44.0f;
    DrawBullet(bullet);
    const sf::Image before = ReadWindow();
    bloom.Draw();
    const sf::Image after = ReadWindow();
    EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(200u, 150u));

    const sf::Vector2i atBullet = ProjectToWindow(47.25f, 1.25f, 44.25f);
    EXPECT_GE(MostLightAdded(before, after, atBullet, 6, 14), 25) << "glow around the bullet";
    EXPECT_LE(MostLightAdded(before, after, ProjectToWindow(55.0f, 1.0f, 43.0f), 0, 40), 2) << "lit sand";
    EXPECT_LE(MostLightAdded(before, after, ProjectToWindow(41.0f, 1.0f, 55.0f), 0, 40), 2) << "over the ice";
    SceneCamera = Camera();
}
