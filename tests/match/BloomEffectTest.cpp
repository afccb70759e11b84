#include "MatchFixtures.h"
#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "match/BloomEffect.h"
#include "support/TestSupport.h"

#include <SFML/OpenGL.hpp>
#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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

// Red over the top half of the window, black below.
void PaintTopHalfRed()
{
    const sf::Vector2u size = WindowSize();
    const GLsizei half = static_cast<GLsizei>(size.y / 2);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, static_cast<GLint>(size.y) - half, static_cast<GLsizei>(size.x), half);
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// Captures what SFML writes to its error stream while alive.
class ErrorCapture {
public:
    ErrorCapture() : Previous(sf::err().rdbuf(Buffer.rdbuf())) {}
    ~ErrorCapture() { sf::err().rdbuf(Previous); }
    std::string Text() const { return Buffer.str(); }

private:
    std::ostringstream Buffer;
    std::streambuf* Previous;
};

}  // namespace

TEST(BloomEffect, DrawsTheShadedWindowOverTheWholeWindow)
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

    // The 3-D state survives the 2-D pass.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], 1.7320508f, 1e-5f);
}

TEST(BloomEffect, FollowsAResizedWindow)
{
    OpenTestWindow();
    BloomEffect bloom(WriteShader("bloom-resize", InvertShader));
    ASSERT_TRUE(bloom.IsLoaded());
    MainWindow->setSize({640u, 480u});
    sf::Event event;
    while (PollWindowEvent(event)) {
    }
    glViewport(0, 0, 640, 480);

    PaintTopHalfRed();
    bloom.Draw();
    EXPECT_EQ(bloom.FramebufferSize(), sf::Vector2u(640u, 480u));
    EXPECT_EQ(ReadPixel(0, 0), sf::Color(0, 255, 255));
    EXPECT_EQ(ReadPixel(639, 479), sf::Color(255, 255, 255));
    EXPECT_EQ(ReadPixel(320, 230), sf::Color(0, 255, 255));
    EXPECT_EQ(ReadPixel(320, 250), sf::Color(255, 255, 255));

    MainWindow->setSize({800u, 600u});
    while (PollWindowEvent(event)) {
    }
    glViewport(0, 0, 800, 600);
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
        EXPECT_FALSE(bloom.IsLoaded());
        EXPECT_FALSE(errors.Text().empty());

        PaintTopHalfRed();
        bloom.Draw();
        EXPECT_EQ(ReadPixel(400, 100), sf::Color(255, 0, 0, 0));
        EXPECT_EQ(ReadPixel(400, 500), sf::Color(0, 0, 0, 0));
    }
}
