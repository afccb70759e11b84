// The match's full-window post effect: a GLSL fragment shader that reads the
// window's contents through its sampler2D uniform "framebuffer" and draws its
// result over the whole window. One per match, owned by RunMatch.
#pragma once

#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <string>

class BloomEffect {
public:
    // Loads the fragment shader from path. A missing, unreadable or broken
    // file, or a system without shaders, makes SFML report it on the error
    // stream in its own words; the effect then draws nothing.
    explicit BloomEffect(const std::string& path);

    bool IsLoaded() const { return Loaded; }

    // Copies MainWindow's current contents into the "framebuffer" texture
    // (kept the size of the window, so resizes and re-created windows are
    // followed) and draws the shaded result over the whole window, with the
    // 3-D OpenGL state saved and restored around it.
    void Draw();

    // The size of the copy of the window, (0, 0) before the first Draw.
    sf::Vector2u FramebufferSize() const { return Framebuffer.getSize(); }

private:
    sf::Shader Shader;
    sf::Texture Framebuffer;
    bool Loaded = false;
};
