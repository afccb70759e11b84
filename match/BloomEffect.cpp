#include "match/BloomEffect.h"

#include "platform/DataLoaders.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/Window/Context.hpp>

// Framebuffer objects and blits (OpenGL 3.0),
// which Mesa's libGL exports; checked for before use.
#define GL_GLEXT_PROTOTYPES 1
#include <SFML/OpenGL.hpp>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReducedDrawingAvailable()
{
    return sf::Context::isExtensionAvailable("GL_ARB_framebuffer_object") ||
           (sf::Context::isExtensionAvailable("GL_EXT_framebuffer_object") &&
            sf::Context::isExtensionAvailable("GL_EXT_framebuffer_blit"));
}

// One quad over the whole of the current viewport, texture coordinates 0..1
// from its bottom-left corner, with every matrix the identity.
void DrawViewportQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f); glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex2f(-1.0f, 1.0f);
    glEnd();
}

void PushIdentity(GLenum mode)
{
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

void PopMatrix(GLenum mode)
{
    glMatrixMode(mode);
    glPopMatrix();
}

// Tiles of LightTile x LightTile pixels of the small picture.
constexpr int LightTile = 4;

int TileCount(int pixels) { return (pixels + LightTile - 1) / LightTile; }

// Light of at most this many levels (of 255) on every channel is too faint
// to see and is left out. Over a bright picture (sunlit ice) most pixels
// receive a level or two; drawing those would cost the whole window.
constexpr GLubyte FaintLight = 2;

// The RGBA pixels of a framebuffer object of the given size (rows of four
// bytes per pixel meet the default alignment).
void ReadTarget(GLuint target, int width, int height, std::vector<GLubyte>& pixels)
{
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// Byte by byte: added = after - before where after is greater (else 0),
// seen = non-zero where added is more than faint light. Written with byte
// maxima and differences over bytes that do not alias, which the compiler
// turns into vector code.
void Differences(const GLubyte* __restrict after, const GLubyte* __restrict before, std::size_t bytes,
                 GLubyte* __restrict added, GLubyte* __restrict seen)
{
    for (std::size_t at = 0; at < bytes; ++at) {
        const GLubyte a = after[at];
        const GLubyte b = before[at];
        const GLubyte higher = a > b ? a : b;
        const GLubyte up = static_cast<GLubyte>(higher - b);
        added[at] = up;
        seen[at] = static_cast<GLubyte>((up > FaintLight ? up : FaintLight) - FaintLight);
    }
}

// Per pixel of a picture whose bytes are seen (non-zero where light can be
// seen, 0 in every alpha byte): 1 where any channel's light can be seen.
void VisiblePixels(const std::vector<GLubyte>& seen, std::vector<GLubyte>& visible)
{
    visible.resize(seen.size() / 4u);
    for (std::size_t p = 0; p < visible.size(); ++p) {
        std::uint32_t channels = 0;
        std::memcpy(&channels, &seen[p * 4u], sizeof channels);
        visible[p] = channels != 0 ? 1 : 0;
    }
}

// The tiles the scaled-up light reaches with visible light: those with a
// visible pixel within one pixel of them, since smoothing blends
// neighbouring pixels.
std::vector<bool> LitTiles(const std::vector<GLubyte>& visible, int width, int height)
{
    const int columns = TileCount(width);
    const int rows = TileCount(height);
    std::vector<bool> lit(static_cast<std::size_t>(columns * rows), false);
    for (int y = 0; y < height; ++y) {
        const GLubyte* row = &visible[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
        for (int tx = 0; tx < columns; ++tx) {
            GLubyte any = 0;
            for (int x = std::max(0, tx * LightTile - 1); x <= std::min(width - 1, (tx + 1) * LightTile); ++x)
                any |= row[x];
            if (any == 0)
                continue;
            for (int ty = std::max(0, (y - 1) / LightTile); ty <= std::min(rows - 1, (y + 1) / LightTile); ++ty)
                lit[static_cast<std::size_t>(ty * columns + tx)] = true;
        }
    }
    return lit;
}

// The light the shader adds: its result less its input, per channel, at
// least 0, into light (alpha 0), and the tiles where it can be seen. Every
// tile left out gets at most faint light. Done here rather than by drawing,
// since the tiles need the light read back anyway and a software renderer
// pays for every pass. What the shader takes away is left out: the reduced
// pass adds light only.
std::vector<bool> LightAdded(std::vector<GLubyte>& shaded, const std::vector<GLubyte>& input, int width,
                             int height, std::vector<GLubyte>& light)
{
    const std::size_t bytes = shaded.size();
    light.resize(bytes);
    // Alpha neither adds nor takes light: made equal, every byte is alike.
    for (std::size_t at = 3; at < bytes; at += 4)
        shaded[at] = input[at];
    static std::vector<GLubyte> seen;
    seen.resize(bytes);
    Differences(shaded.data(), input.data(), bytes, light.data(), seen.data());
    static std::vector<GLubyte> visible;
    VisiblePixels(seen, visible);
    return LitTiles(visible, width, height);
}

// The lit tiles as quads over the whole viewport, each with the texture
// coordinates one quad over the viewport would give it: one quad per run of
// lit tiles along a row, since a software renderer pays for every quad.
void DrawLitTiles(const std::vector<bool>& lit, int width, int height)
{
    const int columns = TileCount(width);
    const int rows = TileCount(height);
    const auto isLit = [&](int tx, int ty) { return lit[static_cast<std::size_t>(ty * columns + tx)]; };
    glBegin(GL_QUADS);
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < columns;) {
            if (!isLit(tx, ty)) {
                ++tx;
                continue;
            }
            const int runStart = tx;
            while (tx < columns && isLit(tx, ty))
                ++tx;
            const float s0 = static_cast<float>(runStart * LightTile) / static_cast<float>(width);
            const float s1 = std::min(1.0f, static_cast<float>(tx * LightTile) / static_cast<float>(width));
            const float t0 = static_cast<float>(ty * LightTile) / static_cast<float>(height);
            const float t1 = std::min(1.0f, static_cast<float>((ty + 1) * LightTile) / static_cast<float>(height));
            glTexCoord2f(s0, t0); glVertex2f(2.0f * s0 - 1.0f, 2.0f * t0 - 1.0f);
            glTexCoord2f(s1, t0); glVertex2f(2.0f * s1 - 1.0f, 2.0f * t0 - 1.0f);
            glTexCoord2f(s1, t1); glVertex2f(2.0f * s1 - 1.0f, 2.0f * t1 - 1.0f);
            glTexCoord2f(s0, t1); glVertex2f(2.0f * s0 - 1.0f, 2.0f * t1 - 1.0f);
        }
    glEnd();
}

GLuint MakeTarget(const sf::Texture& texture)
{
    GLuint target = 0;
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.getNativeHandle(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &target);
        return 0;
    }
    return target;
}

// The state of the reduced pass's own drawing: every matrix the identity, no
// lighting, depth test, culling, alpha test, scissor or blending, textures
// on. Restored whole by the destructor.
class ReducedPassState {
public:
    ReducedPassState()
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        PushIdentity(GL_TEXTURE);
        PushIdentity(GL_PROJECTION);
        PushIdentity(GL_MODELVIEW);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    ~ReducedPassState()
    {
        // The framebuffer binding is not part of the attribute stack.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        PopMatrix(GL_MODELVIEW);
        PopMatrix(GL_PROJECTION);
        PopMatrix(GL_TEXTURE);
        glPopAttrib();
    }
    ReducedPassState(const ReducedPassState&) = delete;
    ReducedPassState& operator=(const ReducedPassState&) = delete;
};

// The reduced pass's declaration, as the error stream quotes it.
constexpr const char* DeclarationForm = "// brimolund: reduced N";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text's first line, without its line end.
std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The words of a line, between spaces and tabs.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
        if (IsBlank(line[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        words.push_back(line.substr(start, at - start));
    }
    return words;
}

// A line of an untrusted file fit to quote on one line of the error stream:
// at most 60 characters, control characters shown as '?'.
std::string Quotable(const std::string& line)
{
    constexpr std::size_t Longest = 60;
    std::string quoted;
    for (std::size_t at = 0; at < line.size() && at < Longest; ++at) {
        const auto c = static_cast<unsigned char>(line[at]);
        quoted += c < 0x20 || c == 0x7f ? '?' : line[at];
    }
    if (line.size() > Longest)
        quoted += "...";
    return quoted;
}

// N of the words "reduced" and N, a whole number from MinReduction to
// MaxReduction; 0 for any other words.
unsigned int ReductionOf(const std::vector<std::string>& words)
{
    if (words.size() != 2 || words[0] != "reduced" || words[1].empty() || words[1].size() > 2)
        return 0;
    unsigned int number = 0;
    for (const char digit : words[1]) {
        if (digit < '0' || digit > '9')
            return 0;
        number = number * 10u + static_cast<unsigned int>(digit - '0');
    }
    if (number < BloomEffect::MinReduction || number > BloomEffect::MaxReduction)
        return 0;
    return number;
}

// The reduction the effect file's first line asks for; 1 (full size) when
// it asks for none. A first line that is a comment starting "brimolund:"
// and does not read as the declaration is reported in one line, naming the
// file, and also gives 1.
unsigned int DeclaredReduction(const std::string& source, const std::string& path)
{
    const std::string line = FirstLine(source);
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    if (line.compare(at, 2, "//") != 0)
        return 1;
    at += 2;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    const std::string keyword = "brimolund:";
    if (line.compare(at, keyword.size(), keyword) != 0)
        return 1;
    const unsigned int reduction = ReductionOf(Words(line.substr(at + keyword.size())));
    if (reduction != 0)
        return reduction;
    sf::err() << "Effect \"" << path << "\": first line \"" << Quotable(line) << "\" is not \"" << DeclarationForm
              << "\" with N from " << BloomEffect::MinReduction << " to " << BloomEffect::MaxReduction
              << "; it runs at full size" << std::endl;
    return 1;
}

}  // namespace

BloomEffect::BloomEffect(const std::string& path, BloomSize size)
{
    std::string source;
    Loaded = LoadFragmentShader(Shader, path, &source);
    if (!Loaded)
        return;
    Shader.setUniform("framebuffer", sf::Shader::CurrentTexture);
    const unsigned int declared = DeclaredReduction(source, path);
    Reduction = size == BloomSize::FullSize ? 1 : declared;
}

BloomEffect::~BloomEffect() { ForgetFramebuffers(); }

void BloomEffect::Draw()
{
    if (!Loaded || !MainWindowOpen())
        return;
    const sf::Vector2u size = MainWindow->getSize();
    if (Reduction > 1 && PrepareReduced(size))
        DrawReduced(size);
    else
        DrawFullSize();
}

void BloomEffect::DrawFullSize()
{
    const sf::Vector2u size = MainWindow->getSize();
    if (Framebuffer.getSize() != size && !Framebuffer.create(size.x, size.y))
        return;
    Framebuffer.update(*MainWindow);
    ShadedSize = size;

    // Drawn in window pixels whatever the window's 2-D view, so the copy
    // covers the window exactly after a resize too.
    const sf::Sprite sprite(Framebuffer);
    const sf::View previousView = MainWindow->getView();
    MainWindow->pushGLStates();
    MainWindow->setView(sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
    MainWindow->draw(sprite, sf::RenderStates(&Shader));
    MainWindow->setView(previousView);
    MainWindow->popGLStates();
}

bool BloomEffect::PrepareReduced(sf::Vector2u windowSize)
{
    const sf::Uint64 context = sf::Context::getActiveContextId();
    const sf::Vector2u small((windowSize.x + Reduction - 1) / Reduction, (windowSize.y + Reduction - 1) / Reduction);
    if (context == TargetsContext && SmallTarget != 0 && Small.getSize() == small)
        return true;
    // A new window has a new context; the old one's objects went with it.
    if (context != TargetsContext) {
        SmallTarget = 0;
        GlowTarget = 0;
    }
    ForgetFramebuffers();
    if (!ReducedDrawingAvailable() || !Small.create(small.x, small.y) || !Glow.create(small.x, small.y))
        return false;
    // The shader reads the small picture unsmoothed: taps at whole small
    // pixels (the game's bloom) read the pixels as they are, at half the
    // cost of a smoothed read on a software renderer. The light is scaled
    // back up smoothed.
    Small.setSmooth(false);
    Glow.setSmooth(true);
    MainWindow->setActive(true);
    SmallTarget = MakeTarget(Small);
    GlowTarget = MakeTarget(Glow);
    TargetsContext = context;
    if (SmallTarget == 0 || GlowTarget == 0) {
        ForgetFramebuffers();
        return false;
    }
    return true;
}

void BloomEffect::ForgetFramebuffers()
{
    // Only the context that made them can delete them.
    if (TargetsContext != 0 && TargetsContext == sf::Context::getActiveContextId()) {
        if (SmallTarget != 0)
            glDeleteFramebuffers(1, &SmallTarget);
        if (GlowTarget != 0)
            glDeleteFramebuffers(1, &GlowTarget);
    }
    SmallTarget = 0;
    GlowTarget = 0;
}

void BloomEffect::DrawReduced(sf::Vector2u windowSize)
{
    const GLint width = static_cast<GLint>(windowSize.x);
    const GLint height = static_cast<GLint>(windowSize.y);
    const GLint smallWidth = static_cast<GLint>(Small.getSize().x);
    const GLint smallHeight = static_cast<GLint>(Small.getSize().y);
    const ReducedPassState state;

    // 1. The window, scaled down with smoothing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, SmallTarget);
    glBlitFramebuffer(0, 0, width, height, 0, 0, smallWidth, smallHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);

    // 2. The shader's result on the small picture.
    glBindFramebuffer(GL_FRAMEBUFFER, GlowTarget);
    glViewport(0, 0, smallWidth, smallHeight);
    glBindTexture(GL_TEXTURE_2D, Small.getNativeHandle());
    sf::Shader::bind(&Shader);
    DrawViewportQuad();
    sf::Shader::bind(nullptr);

    // 3. Less the small picture itself: the light the shader adds, worked
    // out from both read back, and put in place of the shader's result.
    static std::vector<GLubyte> shaded;
    static std::vector<GLubyte> input;
    static std::vector<GLubyte> light;
    ReadTarget(GlowTarget, smallWidth, smallHeight, shaded);
    ReadTarget(SmallTarget, smallWidth, smallHeight, input);
    const std::vector<bool> lit = LightAdded(shaded, input, smallWidth, smallHeight, light);
    glBindTexture(GL_TEXTURE_2D, Glow.getNativeHandle());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, smallWidth, smallHeight, GL_RGBA, GL_UNSIGNED_BYTE, light.data());

    // 4. That light, scaled up with smoothing, added to the window: only
    // over the tiles it reaches, since adding nothing costs a software
    // renderer as much as adding something.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    DrawLitTiles(lit, smallWidth, smallHeight);
    ShadedSize = Small.getSize();
}
