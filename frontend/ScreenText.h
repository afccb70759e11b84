// The lettering of the network screens: lines in GameFont, white with the
// match's thin dark outline (platform/HudText.h) so that they read over any
// picture, wrapped by words to a width, and the half-dark panel that lists
// or notices stand on over a busy picture.
#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned ScreenTitleSize = 36;  // a screen's heading, as the instructions' text
constexpr unsigned ScreenLineSize = 22;   // its lines
constexpr unsigned ScreenSmallSize = 18;  // the second line of a listed game
constexpr float PanelPadding = 8.0f;

// The line in GameFont at this size, its top-left corner at (x, y), on whole
// pixels.
sf::Text MakeScreenText(const std::string& line, unsigned size, float x, float y);

// The pixels from one line's top to the next's at this size.
float LineSpacing(unsigned size);

// Wraps `text` by words into lines no wider than `width` pixels at `size`
// (a word wider than that alone is cut where it must be). At most
// `maxLines` (0: no bound): the last line kept then ends in "...".
std::vector<std::string> WrapText(const std::string& text, unsigned size, float width, std::size_t maxLines);

// The height of a panel of `lines` lines at `size`.
float PanelHeight(std::size_t lines, unsigned size);

// How much a panel hides of the picture under it: most of it, so that a
// busy picture does not take from the lines; all of it over a line of the
// picture's own lettering, which would otherwise show through.
constexpr std::uint8_t PanelOpacity = 200;
constexpr std::uint8_t OpaquePanel = 255;

// Draws the lines on a dark panel whose top-left corner is (x, y) and width
// `width`; the panel is as high as the lines need (PanelHeight).
void DrawPanel(const std::vector<std::string>& lines, unsigned size, float x, float y, float width,
               std::uint8_t opacity = PanelOpacity);
