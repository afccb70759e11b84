/*
 * Colour helpers for the picture tools: Mix blends two colours, Scale darkens or brightens one,
 * and ScaleDown box-filters a rectangle of a picture into a smaller image, with Halve as its
 * two-to-one case.
 */
#include "pictures/PictureOps.h"

#include <algorithm>
#include <cmath>

namespace pictures {

sf::Color Mix(sf::Color a, sf::Color b, float t)
{
    // t is clamped, so values outside [0, 1] give a or b; each channel, alpha included, rounds to
    // nearest: 0 to 200 at t = 0.25 gives 50.
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](sf::Uint8 x, sf::Uint8 y) {
        return static_cast<sf::Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return sf::Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

sf::Color Scale(sf::Color c, float f)
{
    auto channel = [f](sf::Uint8 x) {
        // Results above 255 are capped, so 200 scaled by 1.5 gives 255; alpha is kept.
        return static_cast<sf::Uint8>(std::clamp(std::lround(static_cast<float>(x) * f), 0L, 255L));
    };
    return sf::Color(channel(c.r), channel(c.g), channel(c.b), c.a);
}

sf::Image ScaleDown(const sf::Image& picture, const sf::IntRect& source, unsigned width, unsigned height)
{
    const sf::Vector2u bounds = picture.getSize();
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    sf::Image small;
    small.create(width, height, sf::Color::Transparent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division splits the source: 2048 wide into 48 gives columns 0..41 for x = 0
            // and 42..84 for x = 1. A cell with no source pixels keeps the transparent fill.
            const int x0 = source.left + x * source.width / w;
            const int x1 = source.left + (x + 1) * source.width / w;
            const int y0 = source.top + y * source.height / h;
            const int y1 = source.top + (y + 1) * source.height / h;
            unsigned long r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    if (sx < 0 || sy < 0 || sx >= static_cast<int>(bounds.x) || sy >= static_cast<int>(bounds.y))
                        continue;  // outside the picture: transparent
                    const sf::Color c = picture.getPixel(static_cast<unsigned>(sx), static_cast<unsigned>(sy));
                    // Colours are weighted by alpha so transparent surroundings do not darken edge
                    // pixels.
                    r += static_cast<unsigned long>(c.r) * c.a;
                    g += static_cast<unsigned long>(c.g) * c.a;
                    b += static_cast<unsigned long>(c.b) * c.a;
                    a += c.a;
                }
            if (a == 0)
                continue;
            // Alpha is divided by the full cell count, so source pixels outside the picture count
            // as transparent and soften the edge.
            const unsigned long count = static_cast<unsigned long>(x1 - x0) * static_cast<unsigned long>(y1 - y0);
            small.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y),
                           sf::Color(static_cast<sf::Uint8>((r + a / 2) / a), static_cast<sf::Uint8>((g + a / 2) / a),
                                     static_cast<sf::Uint8>((b + a / 2) / a),
                                     static_cast<sf::Uint8>((a + count / 2) / count)));
        }
    return small;
}

sf::Image Halve(const sf::Image& large)
{
    const sf::Vector2u size = large.getSize();
    // An odd last row or column is dropped, so each output pixel averages exactly a 2 x 2 block.
    const sf::IntRect whole(0, 0, static_cast<int>(size.x / 2 * 2), static_cast<int>(size.y / 2 * 2));
    return ScaleDown(large, whole, size.x / 2, size.y / 2);
}

}  // namespace pictures
