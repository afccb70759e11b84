// The game's picture and where the window shows it. Every screen draws in the
// coordinates of one 800 x 600 picture, and every pointer position the game
// reads (buttons, aim, edge scrolling) is taken in the same coordinates, so
// that what is under the pointer on the screen is what the game sees there at
// any window size.
//
// A window shows the whole picture: a windowed one stretched over all of it,
// as it always stretched the 3-D world after a resize; a full-screen one of
// another shape in the largest centred area of the picture's 4:3 shape, with
// black bars on the other sides, since a screen's shape is not the player's
// choice and a stretched picture would distort the world and the lettering.
// At 800 x 600 the picture is the window, pixel for pixel.
#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

constexpr int PictureWidth = 800;
constexpr int PictureHeight = 600;

// The window pixels the picture covers (left, top from the window's top-left
// corner). A window of zero width or height gets a 1 x 1 area.
sf::IntRect PictureArea(sf::Vector2u windowSize, bool keepAspect);

// The 2-D view that draws the picture's coordinates into `area` of a window
// of this size.
sf::View PictureView(const sf::IntRect& area, sf::Vector2u windowSize);

// The picture point under a window pixel: whole numbers, rounded down, so
// each window pixel maps to one picture pixel; outside the area the point
// lies outside 0..799, 0..599. At 800 x 600 the point is the pixel.
sf::Vector2i WindowToPicture(sf::Vector2i pixel, const sf::IntRect& area);

// A window pixel over a picture point, the first one that WindowToPicture
// takes back to it where the picture is magnified (for moving the pointer).
sf::Vector2i PictureToWindow(sf::Vector2i point, const sf::IntRect& area);
