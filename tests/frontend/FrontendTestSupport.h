// Fixtures shared by the front-end tests: the font, plain-coloured button
// pictures, and the input state set as the window would set it.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Loads GameFont from the repository's font (or Debian's copy of it).
void LoadTestFont();

// Fills the two shared button pictures with one colour each, at this size.
void MakeButtonPictures(sf::Color hover, sf::Color idle, unsigned width = 299, unsigned height = 47);

// Writes a picture of one colour as a PNG file.
void WritePicture(const std::filesystem::path& path, sf::Color colour, unsigned width, unsigned height);

// Puts the pointer at (x, y) with only the given mouse buttons held.
void SetMouse(int x, int y, bool left, bool right = false, bool middle = false);

// True when a colour is within a few steps of another in every channel.
bool Near(sf::Color a, sf::Color b);

// The plain colours of the test button pictures.
inline const sf::Color HoverColour(200, 40, 40);
inline const sf::Color IdleColour(40, 40, 200);

// A window with the test font, plain button pictures, a black frame and no
// pending sound requests; every key and button is released afterwards.
class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
