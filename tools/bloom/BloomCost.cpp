// Measures what data/bloom.sfx costs per 800 x 600 frame, drawn as a match
// draws it: the window's contents copied into a texture, then a full-window
// sprite of that copy drawn through the shader. The frame under it is a map
// seen from the match camera. Prints milliseconds per frame for the copy and
// sprite alone and with the shader, and saves the frame before and after the
// effect for judging the glow. Needs a display (scripts/with-display).
// Usage: bloom_cost <data dir> [frames] [out dir]
#include "levels/LevelBuilders.h"
#include "pictures/BlockScene.h"

#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Milliseconds per frame of: background, window copy, full-window sprite
// (with the shader when given), glFinish.
double MillisecondsPerFrame(sf::RenderWindow& window, const sf::Sprite& background, sf::Texture& copy,
                            const sf::Shader* shader, int frames)
{
    const sf::Sprite overlay(copy);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        window.draw(background);
        copy.update(window);
        window.draw(overlay, sf::RenderStates(shader));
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
    const int frames = argc > 2 ? std::stoi(argv[2]) : 60;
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

    MillisecondsPerFrame(window, background, copy, &bloom, 5);  // warm up
    const double plain = MillisecondsPerFrame(window, background, copy, nullptr, frames);
    const double shaded = MillisecondsPerFrame(window, background, copy, &bloom, frames);
    std::cout << "copy and plain sprite: " << plain << " ms per frame\n"
              << "copy and bloom sprite: " << shaded << " ms per frame\n"
              << "bloom shader alone:    " << shaded - plain << " ms per frame\n";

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
