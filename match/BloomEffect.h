// The match's full-window post effect: a GLSL fragment shader that reads the
// window's contents through its sampler2D uniform "framebuffer". One per
// match, owned by RunMatch.
//
// An effect file runs as written: the shader's result at full size over the
// whole window, whatever it does. A software renderer cannot afford that
// every frame, so a file written for it may ask for the reduced pass by its
// first line, a comment of exactly this form:
//
//     // brimolund: reduced 4
//
// with a whole number from 2 to 8 (MinReduction, MaxReduction) for how far
// the window is scaled down (at 8 a bullet, some 8 window pixels across,
// still covers about one small pixel; coarser pictures lose it). The reduced pass scales the window down by that
// much, runs the shader on the small picture (read unsmoothed), and adds to
// the full-size window only the light the shader adds (its result minus its
// input, per channel and at least 0, scaled back up with smoothing); where
// the shader adds nothing, the window keeps its picture exactly, and what it
// takes away is left out. That gives the look of an effect written for it, a
// bloom, at a fraction of the cost; an effect of fine detail or one that
// darkens would be smoothed or lost, which is why the game never chooses the
// reduced pass for a file itself. A first line that is a comment starting
// with "brimolund:" but reads otherwise is reported in one line on the error
// stream, and the file runs at full size.
#pragma once
#pragma once

#include <SFML/Config.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <string>

// Whether an effect runs as its file asks, or at full size whatever the file
// asks (for comparing the two).
enum class BloomSize { AsTheFileAsks, FullSize };

class BloomEffect {
public:
    static constexpr unsigned int MinReduction = 2;
    static constexpr unsigned int MaxReduction = 8;

    // Loads the fragment shader from the data file path (LoadFragmentShader:
    // a regular file of bounded size) and reads the reduced pass's
    // declaration from its first line. A missing, refused or broken file, or
    // a system without shaders, is reported in one line on the error stream;
    // the effect then draws nothing.
    explicit BloomEffect(const std::string& path, BloomSize size = BloomSize::AsTheFileAsks);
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
    // The reduced pass falls back to full size on a system without
    // framebuffer objects.
    sf::Vector2u FramebufferSize() const { return ShadedSize; }

private:
    void DrawFullSize();
    bool PrepareReduced(sf::Vector2u windowSize);
    void DrawReduced(sf::Vector2u windowSize);
    void ForgetFramebuffers();

    sf::Shader Shader;
    bool Loaded = false;
    unsigned int Reduction = 1;  // 1: full size
    sf::Vector2u ShadedSize;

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
