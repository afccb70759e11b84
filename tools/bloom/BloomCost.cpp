// Measures what data/bloom.sfx costs per 800 x 600 frame, drawn as a match
// draws it: the window's contents copied into a texture, then a full-window
// sprite of that copy drawn through the shader. The frame under it is a map
// seen from the match camera. Prints milliseconds per frame for the copy and
// sprite alone and with the shader, and saves the frame before and after the
// effect for judging the glow. Needs a display (scripts/with-display).
// Usage: bloom_cost <data dir> [frames per batch] [out dir]
#include "levels/LevelBuilders.h"
#include "pictures/BlockScene.h"

#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

enum class Pass { BackgroundOnly, CopyAndSprite, CopyAndBloom };

// Milliseconds per frame of: the background, then for the later passes the
// window copy and a full-window sprite of it (through the shader for the
// last), then glFinish.
double MillisecondsPerFrame(sf::RenderWindow& window, const sf::Sprite& background, sf::Texture& copy,
                            const sf::Shader& shader, Pass pass, int frames)
{
    const sf::Sprite overlay(copy);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        window.draw(background);
        if (pass != Pass::BackgroundOnly) {
            copy.update(window);
            window.draw(overlay, sf::RenderStates(pass == Pass::CopyAndBloom ? &shader : nullptr));
        }
        glFinish();
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: bloom_cost <data dir> [frames] [out dir]\n";
        return 2;
    }
    const std::filesystem::path dataDir = argv[1];
    const int frames = argc > 2 ? std::stoi(argv[2]) : 20;
    scene::LoadMap(levels::BuildIce(), "ice");
    const sf::Image frame = scene::DrawScene(scene::MatchEye(50.0f, 50.0f), 800, 600, true, 50.0f, 50.0f);

    sf::RenderWindow window(sf::VideoMode(800, 600), "bloom cost");
    sf::Texture backgroundTexture;
    backgroundTexture.loadFromImage(frame);
    const sf::Sprite background(backgroundTexture);
    sf::Texture copy;
    copy.create(800, 600);
    sf::Shader bloom;
    if (!sf::Shader::isAvailable() || !bloom.loadFromFile((dataDir / "bloom.sfx").string(), sf::Shader::Fragment)) {
        std::cerr << "bloom.sfx did not compile\n";
        return 1;
    }
    bloom.setUniform("framebuffer", sf::Shader::CurrentTexture);

    // Batches of the three passes in turn; the fastest batch of each counts,
    // as the machine may be busy with other work.
    MillisecondsPerFrame(window, background, copy, bloom, Pass::CopyAndBloom, 5);  // warm up
    double fastest[3] = {1e9, 1e9, 1e9};
    for (int batch = 0; batch < 10; ++batch)
        for (int pass = 0; pass < 3; ++pass)
            fastest[pass] = std::min(fastest[pass], MillisecondsPerFrame(window, background, copy, bloom,
                                                                         static_cast<Pass>(pass), frames));
    std::cout << "background alone:          " << fastest[0] << " ms per frame\n"
              << "window copy and sprite:    " << fastest[1] - fastest[0] << " ms per frame\n"
              << "window copy and bloom:     " << fastest[2] - fastest[0] << " ms per frame\n"
              << "of which the bloom shader: " << fastest[2] - fastest[1] << " ms per frame\n";

    if (argc > 3) {
        const std::filesystem::path out = argv[3];
        frame.saveToFile((out / "bloom-before.png").string());
        window.draw(background);
        copy.update(window);
        window.draw(sf::Sprite(copy), sf::RenderStates(&bloom));
        sf::Texture after;
        after.create(800, 600);
        after.update(window);
        after.copyToImage().saveToFile((out / "bloom-after.png").string());
    }
    return 0;
}
