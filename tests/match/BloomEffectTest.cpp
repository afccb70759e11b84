#include "MatchFixtures.h"
#include "combat/Bullet.h"
#include "world/MapRecipes.h"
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

// The shader with the first line that asks for the reduced pass.
std::string Reduced(const std::string& shader)
{
    return "// brimolund: reduced 4\n" + shader;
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
    UpdateCamera(SceneCamera, 0.0f, false);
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
    BloomEffect bloom(WriteShader("bloom-invert", InvertShader));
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
    BloomEffect bloom(WriteShader("bloom-resize", InvertShader));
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
        {"broken, asking for the reduced pass", WriteShader("bloom-broken-reduced", Reduced("void main( {"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture errors;
        BloomEffect bloom(c.path);
        BloomEffect fullSize(c.path, BloomSize::FullSize);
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
    BloomEffect bloom(WriteShader("bloom-reduced", Reduced(RedGlowShader)));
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

// The reduced pass adds light only: where the shader adds none, or takes
// light away, the window keeps its picture exactly.
TEST(BloomEffect, ReducedLeavesThePictureWhereNoLightIsAdded)
{
    OpenTestWindow();
    const struct {
        const char* Name;
        const char* Shader;
    } cases[] = {
        {"identity", IdentityShader},
        {"darkening",
         "uniform sampler2D framebuffer;\n"
         "void main() { gl_FragColor = vec4(0.5 * texture2D(framebuffer, gl_TexCoord[0].xy).rgb, 1.0); }\n"},
    };
    ClearWorld();
    for (int x = 30; x < 70; ++x)
        for (int z = 30; z < 70; ++z)
            PlaceBlock(x, (x + z) % 3, z, Tint{0.1f * static_cast<float>(x % 10), 0.5f, 0.01f * static_cast<float>(z)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BloomEffect bloom(WriteShader("bloom-adds-nothing", Reduced(c.Shader)));
        ASSERT_TRUE(bloom.IsLoaded());
        ViewMiddleOfTheWorld();
        DrawWorld();
        const sf::Image before = ReadWindow();
        bloom.Draw();
        const sf::Image after = ReadWindow();
        EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(200u, 150u));
        int changed = 0;
        for (unsigned int y = 0; y < 600; ++y)
            for (unsigned int x = 0; x < 800; ++x)
                changed += before.getPixel(x, y) == after.getPixel(x, y) ? 0 : 1;
        EXPECT_EQ(changed, 0);
    }
    SceneCamera = Camera();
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
        BloomEffect bloom(WriteShader("bloom-green-" + std::to_string(c.Levels), Reduced(GreenLightShader(c.Levels))));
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
    BloomEffect bloom(WriteShader("bloom-recreated", Reduced(RedGlowShader)));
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

namespace {

// An effect's colour for a pixel of the input colour at window x and y (y
// counted from the bottom, as gl_FragCoord counts it).
using Shading = sf::Color (*)(sf::Color input, unsigned int x, unsigned int upY);

sf::Uint8 Plus(sf::Uint8 level, int added)
{
    return static_cast<sf::Uint8>(std::min(255, level + added));
}

// Shaders of fine detail: half a level of grey added on every other window
// column; a quarter of green on a checkerboard of single pixels.
constexpr const char* EveryOtherColumnShader =
    "uniform sampler2D framebuffer;\n"
    "void main()\n"
    "{\n"
    "    vec4 colour = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
    "    float light = mod(floor(gl_FragCoord.x), 2.0) < 0.5 ? 0.5 : 0.0;\n"
    "    gl_FragColor = vec4(colour.rgb + light, 1.0);\n"
    "}\n";

sf::Color EveryOtherColumn(sf::Color input, unsigned int x, unsigned int)
{
    const int added = x % 2 == 0 ? 128 : 0;
    return sf::Color(Plus(input.r, added), Plus(input.g, added), Plus(input.b, added));
}

constexpr const char* CheckerShader =
    "uniform sampler2D framebuffer;\n"
    "void main()\n"
    "{\n"
    "    vec4 colour = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
    "    float light = mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) < 0.5 ? 0.25 : 0.0;\n"
    "    gl_FragColor = vec4(colour.r, colour.g + light, colour.b, 1.0);\n"
    "}\n";

sf::Color Checker(sf::Color input, unsigned int x, unsigned int upY)
{
    return sf::Color(input.r, Plus(input.g, (x + upY) % 2 == 0 ? 64 : 0), input.b);
}

// Paints single white pixels over the window, 8 apart both ways.
void PaintSingleLitPixels()
{
    glEnable(GL_SCISSOR_TEST);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    for (GLint y = 0; y < 600; y += 8)
        for (GLint x = 0; x < 800; x += 8) {
            glScissor(x, y, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_SCISSOR_TEST);
}

// The pixels of after that differ by more than a level from what shade
// makes of before; the first few are reported.
int PixelsNotShadedAs(const sf::Image& before, const sf::Image& after, Shading shade)
{
    int wrong = 0;
    const unsigned int height = before.getSize().y;
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < before.getSize().x; ++x) {
            const sf::Color want = shade(before.getPixel(x, y), x, height - 1 - y);
            const sf::Color got = after.getPixel(x, y);
            const bool near =
                std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1;
            if (!near && ++wrong <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(got.r) << ", " << int(got.g) << ", "
                              << int(got.b) << ", not " << int(want.r) << ", " << int(want.g) << ", " << int(want.b);
        }
    return wrong;
}

}  // namespace

// An effect file that does not ask for the reduced pass runs as written: the
// shader's own result over the whole window, pixel for pixel, whatever it
// does: darken, recolour, or add light in detail as fine as single pixels,
// which a reduced picture would blur into stripes 8 pixels apart.
TEST(BloomEffect, EffectFilesRunAsWrittenAtFullSize)
{
    OpenTestWindow();
    constexpr const char* ConstantShader = "void main() { gl_FragColor = vec4(0.2, 0.4, 0.6, 1.0); }\n";
    const struct {
        const char* Name;
        const char* Shader;
        sf::Color Top;  // the picture's top half, over black
        bool SingleLitPixels;
        Shading Shade;
    } cases[] = {
        {"constant colour", ConstantShader, sf::Color::Red, false,
         [](sf::Color, unsigned int, unsigned int) { return sf::Color(51, 102, 153); }},
        {"constant colour over single lit pixels", ConstantShader, sf::Color::Black, true,
         [](sf::Color, unsigned int, unsigned int) { return sf::Color(51, 102, 153); }},
        {"darkening",
         "uniform sampler2D framebuffer;\n"
         "void main() { gl_FragColor = vec4(0.5 * texture2D(framebuffer, gl_TexCoord[0].xy).rgb, 1.0); }\n",
         sf::Color::Red, false,
         [](sf::Color c, unsigned int, unsigned int) {
             return sf::Color(static_cast<sf::Uint8>((c.r + 1) / 2), static_cast<sf::Uint8>((c.g + 1) / 2),
                              static_cast<sf::Uint8>((c.b + 1) / 2));
         }},
        {"recolouring", InvertShader, sf::Color::Red, false,
         [](sf::Color c, unsigned int, unsigned int) {
             return sf::Color(static_cast<sf::Uint8>(255 - c.r), static_cast<sf::Uint8>(255 - c.g),
                              static_cast<sf::Uint8>(255 - c.b));
         }},
        {"darkening pure green only",
         "uniform sampler2D framebuffer;\n"
         "void main()\n"
         "{\n"
         "    vec4 colour = texture2D(framebuffer, gl_TexCoord[0].xy);\n"
         "    bool green = colour.g > 0.99 && colour.r < 0.01 && colour.b < 0.01;\n"
         "    gl_FragColor = vec4(green ? 0.25 * colour.rgb : colour.rgb, 1.0);\n"
         "}\n",
         sf::Color::Green, false,
         [](sf::Color c, unsigned int, unsigned int) {
             return c.r == 0 && c.g == 255 && c.b == 0 ? sf::Color(0, 64, 0) : c;
         }},
        {"light on every other column", EveryOtherColumnShader, sf::Color::Red, false, EveryOtherColumn},
        {"light on every other column over single lit pixels", EveryOtherColumnShader, sf::Color::Black, true,
         EveryOtherColumn},
        {"light on a checkerboard of single pixels", CheckerShader, sf::Color(90, 60, 30), false, Checker},
    };
    for (const auto& c : cases)
        for (const BloomSize size : {BloomSize::AsTheFileAsks, BloomSize::FullSize}) {
            SCOPED_TRACE(std::string(c.Name) + (size == BloomSize::FullSize ? ", made full size" : ""));
            BloomEffect bloom(WriteShader("bloom-whole", c.Shader), size);
            ASSERT_TRUE(bloom.IsLoaded());
            PaintTopHalf(c.Top);
            if (c.SingleLitPixels)
                PaintSingleLitPixels();
            const sf::Image before = ReadWindow();
            bloom.Draw();
            EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(800u, 600u));
            EXPECT_EQ(PixelsNotShadedAs(before, ReadWindow(), c.Shade), 0);
            ExpectSceneStateKept();
        }
}

// The first line of an effect file asks for the reduced pass, as a comment
// of one form. Anything else on a first line that starts that comment is one
// line on the error stream, naming the file, and the effect runs at full
// size: here light on every other column, whose stripes only the full-size
// pass draws.
TEST(BloomEffect, TheFirstLineAsksForTheReducedPass)
{
    OpenTestWindow();
    const std::string longLine = "// brimolund: reduced " + std::string(5000, '4');
    const struct {
        std::string FirstLine;
        unsigned int Reduction;  // 1: full size
        bool Reported;
    } cases[] = {
        {"// brimolund: reduced 4", 4, false},
        {"// brimolund: reduced 2", 2, false},
        {"// brimolund: reduced 8", 8, false},
        {"//brimolund:reduced 4\r", 4, false},
        {" \t//  brimolund: \treduced   4 \t", 4, false},
        // Not the declaration's comment: the file as written.
        {"", 1, false},
        {"// Bloom: reduced 4", 1, false},
        {"/* brimolund: reduced 4 */", 1, false},
        {"#version 110", 1, false},
        // The declaration's comment, misread.
        {"// brimolund:", 1, true},
        {"// brimolund: reduced", 1, true},
        {"// brimolund: reduced 1", 1, true},
        {"// brimolund: reduced 0", 1, true},
        {"// brimolund: reduced 9", 1, true},
        {"// brimolund: reduced -4", 1, true},
        {"// brimolund: reduced 4.0", 1, true},
        {"// brimolund: reduced 4x", 1, true},
        {"// brimolund: reduced 4 4", 1, true},
        {"// brimolund: reduce 4", 1, true},
        {"// brimolund: reduced 99999999999999999999", 1, true},
        {"// brimolund: reduced \x01\x1b[2J 4", 1, true},
        {longLine, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("first line \"" + c.FirstLine.substr(0, 60) + "\"");
        const std::string path = WriteShader("bloom-declared", c.FirstLine + "\n" + EveryOtherColumnShader);
        ErrorCapture errors;
        BloomEffect bloom(path);
        ASSERT_TRUE(bloom.IsLoaded()) << errors.Text();
        PaintTopHalf(sf::Color(40, 40, 40));
        const sf::Image before = ReadWindow();
        bloom.Draw();
        const unsigned int reduction = c.Reduction;
        EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u((800u + reduction - 1) / reduction, (600u + reduction - 1) / reduction));
        if (c.Reduction == 1) {
            EXPECT_EQ(PixelsNotShadedAs(before, ReadWindow(), EveryOtherColumn), 0);
        }
        const std::string said = errors.Text();
        if (c.Reported) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(path), std::string::npos) << said;
            EXPECT_NE(said.find("full size"), std::string::npos) << said;
            EXPECT_LT(said.size(), 300u + path.size()) << "quotes only the start of the line";
            EXPECT_EQ(said.find('\x1b'), std::string::npos) << "no control characters";
        } else {
            EXPECT_EQ(said, "");
        }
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

namespace {

// The window cleared to ground, with a white block of side window pixels
// whose lower left corner is at (x, upY), y counted from the bottom (where
// the reduced pass's small pixels and tiles start).
void PaintWhiteBlockOver(sf::Color ground, GLint x, GLint upY, GLsizei side)
{
    glClearColor(static_cast<float>(ground.r) / 255.0f, static_cast<float>(ground.g) / 255.0f,
                 static_cast<float>(ground.b) / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, upY, side, side);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// The light added at window pixel (x, upY), y counted from the bottom: the
// most any channel gained.
int LightAddedAt(const sf::Image& before, const sf::Image& after, int x, int upY)
{
    const auto at = sf::Vector2u(static_cast<unsigned>(x), static_cast<unsigned>(599 - upY));
    const sf::Color a = before.getPixel(at.x, at.y);
    const sf::Color b = after.getPixel(at.x, at.y);
    return std::max({b.r - a.r, b.g - a.g, b.b - a.b});
}

}  // namespace

// The reduced pass adds its light only over the 16 x 16 tiles it reaches; the
// light, scaled up with smoothing, reaches two window pixels into the next
// tile. A white 4 x 4 block over black gives light one small pixel (4 window
// pixels) to each side; placed so that this light ends at a tile's edge, the
// glow still fades across the edge as the smoothed light does (at the first
// pixel beyond it 3/8 of the small pixel's light, at the last before it 5/8)
// instead of being cut off there. Tiles are counted from the bottom left.
TEST(BloomEffect, TheGamesGlowCrossesTileEdges)
{
    OpenTestWindow();
    BloomEffect bloom(std::string(BRIMOLUND_SOURCE_DIR) + "/data/bloom.sfx");
    ASSERT_TRUE(bloom.IsLoaded());
    // The tile edges used: x = 336 (between tile columns 20 and 21) and
    // y = 304 (between tile rows 18 and 19).
    const struct {
        const char* Name;
        GLint BlockX;  // lower left corner of the white block
        GLint BlockY;
        sf::Vector2i Before;  // the last pixel on the block's side of the edge
        sf::Vector2i Beyond;  // the first pixel past it
    } cases[] = {
        {"rightwards", 328, 292, {335, 293}, {336, 293}},
        {"leftwards", 340, 292, {336, 293}, {335, 293}},
        {"upwards", 324, 296, {325, 303}, {325, 304}},
        {"downwards", 324, 308, {325, 304}, {325, 303}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PaintWhiteBlockOver(sf::Color::Black, c.BlockX, c.BlockY, 4);
        const sf::Image before = ReadWindow();
        bloom.Draw();
        const sf::Image after = ReadWindow();
        const int near = LightAddedAt(before, after, c.Before.x, c.Before.y);
        const int beyond = LightAddedAt(before, after, c.Beyond.x, c.Beyond.y);
        EXPECT_GE(near, 100);
        EXPECT_NEAR(beyond, near * 3 / 5, 10) << "glow beyond the edge, against " << near << " before it";
    }
}

// How much glow the game's bloom puts beside a small white thing (an 8 x 8
// block) over plain ground: in proportion to the fourth power of the
// ground's darkness, less the faint part. Over black it is as bright as the
// light can make it; over a grey of 0.5 about 20 levels (of 255), a glow
// that shows without washing the ground out; over a grey of 0.75 none. (The
// most a window pixel gets is 7/8 of the small pixel's light, smoothing
// taking the rest.)
TEST(BloomEffect, TheGamesGlowFollowsTheDarknessOfTheGround)
{
    OpenTestWindow();
    BloomEffect bloom(std::string(BRIMOLUND_SOURCE_DIR) + "/data/bloom.sfx");
    ASSERT_TRUE(bloom.IsLoaded());
    const struct {
        sf::Uint8 Grey;
        int Glow;
    } cases[] = {{0, 223}, {64, 133}, {128, 20}, {192, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("ground " + std::to_string(c.Grey));
        PaintWhiteBlockOver(sf::Color(c.Grey, c.Grey, c.Grey), 400, 296, 8);
        const sf::Image before = ReadWindow();
        bloom.Draw();
        const sf::Image after = ReadWindow();
        // Around the block's middle (403.5, 299.5 from the bottom: 300 from
        // the top), outside the block, within 8 pixels.
        EXPECT_NEAR(MostLightAdded(before, after, sf::Vector2i(404, 300), 5, 12), c.Glow, 6);
    }
}
