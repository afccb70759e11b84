// Small operations on colours and pictures shared by the picture tools.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

namespace pictures {

// The colour t of the way from a to b (t clamped to 0..1), alpha included.
sf::Color Mix(sf::Color a, sf::Color b, float t);

// The colour's red, green and blue times f, clamped to 0..255; alpha kept.
sf::Color Scale(sf::Color c, float f);

// Halves a picture's size, each pixel the mean of a 2 x 2 square: drawing at
// twice the size and halving smooths the block edges.
sf::Image Halve(const sf::Image& large);

}  // namespace pictures
