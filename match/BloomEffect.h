// The match's full-window post effect: a GLSL fragment shader that reads the
// window's contents through its sampler2D uniform "framebuffer" and draws its
// result over the whole window. One per match, owned by RunMatch.
//
// By default the effect runs at a reduced resolution, which a software
// renderer can afford every frame: the window is scaled down by Reduction,
// the shader runs on that small picture (read unsmoothed), and only the light
// the shader adds (its result minus its input, scaled back up with smoothing)
// is added to the full-resolution window. Where the shader adds nothing, the window keeps its
// picture exactly. That stands for the shader's result only while the shader
// brightens, as a bloom does. An effect that darkens or recolours is drawn at
// full size instead, the shader's own result over the whole window: one that
// takes light from a probe picture of fine detail and many colours (tried
// once, at the first Draw), in every frame; any other, in each frame in which
// it takes light from that frame's small picture. A reduction of 1 always
// draws at full size.
#pragma once

#include <SFML/Config.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <optional>
#include <string>

class BloomEffect {
public:
    static constexpr unsigned int DefaultReduction = 4;

    // Loads the fragment shader from the data file path (LoadFragmentShader:
    // a regular file of bounded size). A missing, refused or broken file, or
    // a system without shaders, is reported in one line on the error stream;
    // the effect then draws nothing.
    explicit BloomEffect(const std::string& path, unsigned int reduction = DefaultReduction);
    ~BloomEffect();
    BloomEffect(const BloomEffect&) = delete;
    BloomEffect& operator=(const BloomEffect&) = delete;

    bool IsLoaded() const { return Loaded; }

    // Applies the effect to MainWindow's current contents, with the 3-D
    // OpenGL state saved and restored around it. Follows the window's size
    // and its re-creation.
    void Draw();

    // The size of the picture whose shaded result the latest Draw put on the
    // window: the reduced one or the window's; (0, 0) before the first Draw.
    sf::Vector2u FramebufferSize() const { return ShadedSize; }

private:
    void DrawFullSize();
    bool PrepareReduced(sf::Vector2u windowSize);
    // False, with the window untouched, when the shader takes light away.
    bool DrawReduced(sf::Vector2u windowSize);
    // Whether the shader only adds light to the probe picture; tried once.
    bool OnlyAddsLight();
    void ForgetFramebuffers();

    sf::Shader Shader;
    bool Loaded = false;
    unsigned int Reduction = DefaultReduction;
    sf::Vector2u ShadedSize;
    std::optional<bool> TriedOnProbe;

    // Full size: the copy of the window the shader reads.
    sf::Texture Framebuffer;

    // Reduced: the scaled-down window and the light the shader adds, each
    // with a framebuffer object of the window's context (those are not
    // shared between contexts, so a re-created window gets new ones).
    sf::Texture Small;
    sf::Texture Glow;
    unsigned int SmallTarget = 0;
    unsigned int GlowTarget = 0;
    sf::Uint64 TargetsContext = 0;
};
