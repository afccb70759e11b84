#include "match/BloomEffect.h"

#include "platform/DataLoaders.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Context.hpp>

// Framebuffer objects and blits (OpenGL 3.0),
// which Mesa's libGL exports; checked for before use.
#define GL_GLEXT_PROTOTYPES 1
#include <SFML/OpenGL.hpp>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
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

// A channel the shader lowers by at most this many levels is taken as
// unchanged: rounding, and too little to see.
constexpr int UnseenDarkening = 2;

// Byte by byte: added = after - before where after is greater (else 0),
// seen = non-zero where added is more than faint light. True when any byte
// fell by more than UnseenDarkening. Written with byte maxima, differences
// and an or over bytes that do not alias, which the compiler turns into
// vector code.
bool Differences(const GLubyte* __restrict after, const GLubyte* __restrict before, std::size_t bytes,
                 GLubyte* __restrict added, GLubyte* __restrict seen)
{
    constexpr GLubyte Unseen = UnseenDarkening;
    GLubyte fell = 0;
    for (std::size_t at = 0; at < bytes; ++at) {
        const GLubyte a = after[at];
        const GLubyte b = before[at];
        const GLubyte higher = a > b ? a : b;
        const GLubyte up = static_cast<GLubyte>(higher - b);
        const GLubyte down = static_cast<GLubyte>(higher - a);
        added[at] = up;
        seen[at] = static_cast<GLubyte>((up > FaintLight ? up : FaintLight) - FaintLight);
        fell |= static_cast<GLubyte>((down > Unseen ? down : Unseen) - Unseen);
    }
    return fell != 0;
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
// pays for every pass.
//
// Adding light can only give the shader's result where the shader brightens.
// When it lowers any channel of any pixel by more than UnseenDarkening (an
// effect that darkens or recolours), there is no result: the caller draws
// the shader's own result instead.
std::optional<std::vector<bool>> LightAdded(std::vector<GLubyte>& shaded, const std::vector<GLubyte>& input,
                                            int width, int height, std::vector<GLubyte>& light)
{
    const std::size_t bytes = shaded.size();
    light.resize(bytes);
    // Alpha neither adds nor takes light: made equal, every byte is alike.
    for (std::size_t at = 3; at < bytes; at += 4)
        shaded[at] = input[at];
    static std::vector<GLubyte> seen;
    seen.resize(bytes);
    if (Differences(shaded.data(), input.data(), bytes, light.data(), seen.data()))
        return std::nullopt;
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

// The picture every effect is first tried on: pixel-fine black and white
// above, colours of many hues and levels below. Detail this fine is what a
// reduced picture blurs away, so a shader that takes light from it would go
// unnoticed by the frames' own small pictures.
constexpr unsigned int ProbeSize = 16;

sf::Image ProbePicture()
{
    sf::Image picture;
    picture.create(ProbeSize, ProbeSize);
    for (unsigned int y = 0; y < ProbeSize / 2; ++y)
        for (unsigned int x = 0; x < ProbeSize; ++x)
            picture.setPixel(x, y, (x + y) % 2 == 0 ? sf::Color::White : sf::Color::Black);
    // Red rising and blue falling along a row, green rising down the rows.
    for (unsigned int y = ProbeSize / 2; y < ProbeSize; ++y)
        for (unsigned int x = 0; x < ProbeSize; ++x) {
            const auto level = static_cast<sf::Uint8>(17u * x);
            const auto green = static_cast<sf::Uint8>(36u * (y - ProbeSize / 2));
            picture.setPixel(x, y, sf::Color(level, green, static_cast<sf::Uint8>(255u - level)));
        }
    return picture;
}

// Whether the shader, run on the probe picture, lowers no channel of any
// pixel by more than UnseenDarkening. False when it cannot be tried.
bool TriedShaderOnlyAddsLight(const sf::Shader& shader)
{
    const sf::Image probe = ProbePicture();
    sf::Texture input;
    sf::Texture output;
    if (!input.loadFromImage(probe) || !output.create(ProbeSize, ProbeSize))
        return false;
    MainWindow->setActive(true);
    GLuint target = MakeTarget(output);
    if (target == 0)
        return false;
    std::vector<GLubyte> shaded;
    {
        const ReducedPassState state;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, static_cast<GLsizei>(ProbeSize), static_cast<GLsizei>(ProbeSize));
        glBindTexture(GL_TEXTURE_2D, input.getNativeHandle());
        sf::Shader::bind(&shader);
        DrawViewportQuad();
        sf::Shader::bind(nullptr);
        ReadTarget(target, static_cast<int>(ProbeSize), static_cast<int>(ProbeSize), shaded);
    }
    glDeleteFramebuffers(1, &target);
    // Row 0 of the texture, the picture's top row, was drawn at the bottom,
    // where the read-back starts: the rows correspond as they stand.
    const sf::Uint8* original = probe.getPixelsPtr();
    for (std::size_t at = 0; at < shaded.size(); ++at)
        if (at % 4u != 3u && shaded[at] - original[at] < -UnseenDarkening)
            return false;
    return true;
}

}  // namespace

BloomEffect::BloomEffect(const std::string& path, unsigned int reduction)
    : Reduction(reduction == 0 ? 1 : reduction)
{
    Loaded = LoadFragmentShader(Shader, path);
    if (Loaded)
        Shader.setUniform("framebuffer", sf::Shader::CurrentTexture);
}

BloomEffect::~BloomEffect() { ForgetFramebuffers(); }

void BloomEffect::Draw()
{
    if (!Loaded || !MainWindowOpen())
        return;
    const sf::Vector2u size = MainWindow->getSize();
    // An effect that takes light away from the probe picture is drawn at
    // full size in every frame; one that does not, whenever it takes light
    // from the frame's small picture (the reduced pass then declines, having
    // changed nothing in the window).
    if (!(Reduction > 1 && PrepareReduced(size) && OnlyAddsLight() && DrawReduced(size)))
        DrawFullSize();
}

bool BloomEffect::OnlyAddsLight()
{
    if (!TriedOnProbe)
        TriedOnProbe = TriedShaderOnlyAddsLight(Shader);
    return *TriedOnProbe;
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

bool BloomEffect::DrawReduced(sf::Vector2u windowSize)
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
    // out from both read back, and put in place of the shader's result. A
    // shader that takes light away cannot be drawn by adding light; the
    // window is still untouched, and the caller draws it at full size.
    static std::vector<GLubyte> shaded;
    static std::vector<GLubyte> input;
    static std::vector<GLubyte> light;
    ReadTarget(GlowTarget, smallWidth, smallHeight, shaded);
    ReadTarget(SmallTarget, smallWidth, smallHeight, input);
    const std::optional<std::vector<bool>> lit = LightAdded(shaded, input, smallWidth, smallHeight, light);
    if (!lit)
        return false;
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
    DrawLitTiles(*lit, smallWidth, smallHeight);
    ShadedSize = Small.getSize();
    return true;
}
