// Small operations on colours and pictures shared by the picture tools.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

namespace pictures {

// The colour t of the way from a to b (t clamped to 0..1), alpha included.
sf::Color Mix(sf::Color a, sf::Color b, float t);

// The colour's red, green and blue times f, clamped to 0..255; alpha kept.
sf::Color Scale(sf::Color c, float f);

// The rectangle `source` of the picture scaled down to width x height, each
// pixel the mean of the source pixels under it weighted by their opacity, so
// that a transparent surround does not darken the edges; source pixels
// outside the picture count as transparent.
sf::Image ScaleDown(const sf::Image& picture, const sf::IntRect& source, unsigned width, unsigned height);

// Halves a picture's size, each pixel the mean of a 2 x 2 square: drawing at
// twice the size and halving smooths the block edges.
sf::Image Halve(const sf::Image& large);

}  // namespace pictures
