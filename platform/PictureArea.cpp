/*
 * Places the 800 x 600 picture in a window and converts between the two coordinate systems.
 * PictureArea gives one rectangle, either the whole window or the largest centred 4:3 one.
 * PictureView turns that rectangle into fractions of the window for drawing, and the two
 * converters scale through the same rectangle in 64-bit integers.
 */
#include "platform/PictureArea.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Division rounded towards minus infinity and towards plus infinity, for a
// positive divisor; 64 bits, so that no product of window sizes overflows.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Saturates instead of wrapping when a 64-bit result leaves int's range.
int ToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

sf::IntRect PictureArea(sf::Vector2u windowSize, bool keepAspect)
{
    const std::int64_t width = std::max<std::int64_t>(1, windowSize.x);
    const std::int64_t height = std::max<std::int64_t>(1, windowSize.y);
    if (!keepAspect)
        return {0, 0, ToInt(width), ToInt(height)};
    // The largest 4:3 area: as wide as the window when the window is taller
    // than 4:3, else as high; rounded to the nearest pixel, at least one.
    std::int64_t areaWidth = width;
    // Adding half the divisor rounds to nearest: 1920 x 1080 gives (2304000 + 800) / 1600 = 1440,
    // taller than 1080, so the height becomes 1080 and the width 1440.
    std::int64_t areaHeight = (width * PictureHeight * 2 + PictureWidth) / (PictureWidth * 2);
    if (areaHeight > height) {
        areaHeight = height;
        areaWidth = (height * PictureWidth * 2 + PictureHeight) / (PictureHeight * 2);
    }
    areaWidth = std::clamp<std::int64_t>(areaWidth, 1, width);
    areaHeight = std::clamp<std::int64_t>(areaHeight, 1, height);
    // The leftover is halved rounding down, so an odd one leaves its extra pixel on the right or
    // bottom; 1920 x 1080 gives left 240, top 0.
    return {ToInt((width - areaWidth) / 2), ToInt((height - areaHeight) / 2), ToInt(areaWidth), ToInt(areaHeight)};
}

sf::View PictureView(const sf::IntRect& area, sf::Vector2u windowSize)
{
    sf::View view(sf::FloatRect(0.0f, 0.0f, static_cast<float>(PictureWidth), static_cast<float>(PictureHeight)));
    const float width = static_cast<float>(std::max(1u, windowSize.x));
    const float height = static_cast<float>(std::max(1u, windowSize.y));
    view.setViewport(sf::FloatRect(static_cast<float>(area.left) / width, static_cast<float>(area.top) / height,
                                   static_cast<float>(area.width) / width, static_cast<float>(area.height) / height));
    return view;
}

sf::Vector2i WindowToPicture(sf::Vector2i pixel, const sf::IntRect& area)
{
    const std::int64_t width = std::max(1, area.width);
    const std::int64_t height = std::max(1, area.height);
    // Floor, not truncation, so a pixel just outside maps outside: with left 240 and width 1440,
    // pixel 239 gives -1 and pixel 1679 gives 799.
    return {ToInt(FloorDiv((static_cast<std::int64_t>(pixel.x) - area.left) * PictureWidth, width)),
            ToInt(FloorDiv((static_cast<std::int64_t>(pixel.y) - area.top) * PictureHeight, height))};
}

sf::Vector2i PictureToWindow(sf::Vector2i point, const sf::IntRect& area)
{
    const std::int64_t width = std::max(1, area.width);
    const std::int64_t height = std::max(1, area.height);
    // Rounding up picks the first pixel: point 1 in width 1440 gives 240 + ceil(1.8) = 242, which
    // maps back to 1, while 241 maps to 0.
    return {ToInt(area.left + CeilDiv(static_cast<std::int64_t>(point.x) * width, PictureWidth)),
            ToInt(area.top + CeilDiv(static_cast<std::int64_t>(point.y) * height, PictureHeight))};
}
