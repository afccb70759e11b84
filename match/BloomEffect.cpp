#include "match/BloomEffect.h"

#include "app/GameWindow.h"
#include "app/SharedObjects.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>

BloomEffect::BloomEffect(const std::string& path)
{
    Loaded = Shader.loadFromFile(path, sf::Shader::Fragment);
    if (Loaded)
        Shader.setUniform("framebuffer", sf::Shader::CurrentTexture);
}

void BloomEffect::Draw()
{
    if (!Loaded || !MainWindowOpen())
        return;
    const sf::Vector2u size = MainWindow->getSize();
    if (Framebuffer.getSize() != size && !Framebuffer.create(size.x, size.y))
        return;
    Framebuffer.update(*MainWindow);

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
