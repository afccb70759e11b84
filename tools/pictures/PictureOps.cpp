#include "pictures/PictureOps.h"

#include <algorithm>
#include <cmath>

namespace pictures {

sf::Color Mix(sf::Color a, sf::Color b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](sf::Uint8 x, sf::Uint8 y) {
        return static_cast<sf::Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return sf::Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

sf::Color Scale(sf::Color c, float f)
{
    auto channel = [f](sf::Uint8 x) {
        return static_cast<sf::Uint8>(std::clamp(std::lround(static_cast<float>(x) * f), 0L, 255L));
    };
    return sf::Color(channel(c.r), channel(c.g), channel(c.b), c.a);
}

sf::Image Halve(const sf::Image& large)
{
    const sf::Vector2u size = large.getSize();
    sf::Image small;
    small.create(size.x / 2, size.y / 2);
    for (unsigned y = 0; y < size.y / 2; ++y)
        for (unsigned x = 0; x < size.x / 2; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (unsigned j = 0; j < 2; ++j)
                for (unsigned i = 0; i < 2; ++i) {
                    const sf::Color c = large.getPixel(2 * x + i, 2 * y + j);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                }
            small.setPixel(x, y, sf::Color(static_cast<sf::Uint8>((sum[0] + 2) / 4), static_cast<sf::Uint8>((sum[1] + 2) / 4),
                                           static_cast<sf::Uint8>((sum[2] + 2) / 4), static_cast<sf::Uint8>((sum[3] + 2) / 4)));
        }
    return small;
}

}  // namespace pictures
