/*
 * Renders a level as a top-down image through SFML, five pixels per column, then marks the start
 * columns. Each column takes the palette colour of its top block, scaled by a light factor that
 * falls with depth and with height differences to its west and north neighbours.
 */
#include "levels/LevelPreview.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>

namespace levels {

bool WritePreview(const Level& level, const Palette& palette, const std::string& path)
{
    constexpr int Scale = 5;
    sf::Image image;
    image.create(Width * Scale, Depth * Scale, sf::Color::Black);
    for (int x = 0; x < Width; ++x)
        for (int z = 0; z < Depth; ++z) {
            const int top = level.GroundLayer(x, z);
            // A column with no ground uses palette entry 0.
            const int type = top < Layers ? level.Get(x, top, z) : 0;
            // On the west or north edge the column compares with itself, so that slope term is
            // zero.
            const int westTop = x > 0 ? level.GroundLayer(x - 1, z) : top;
            const int northTop = z > 0 ? level.GroundLayer(x, z - 1) : top;
            // Lower layer index is higher ground; a neighbour towards the
            // light standing higher shades this column.
            const float slope = static_cast<float>((top - westTop) + (top - northTop));
            // Example: top 0 on flat ground gives 1.15, top 10 gives 0.70; the clamp keeps light
            // between 0.2 and 1.4.
            const float light = std::clamp(1.15f - 0.045f * static_cast<float>(top) - 0.08f * slope, 0.2f, 1.4f);
            sf::Color colour;
            colour.r = static_cast<sf::Uint8>(std::clamp(palette[type][0] * light * 255.0f, 0.0f, 255.0f));
            colour.g = static_cast<sf::Uint8>(std::clamp(palette[type][1] * light * 255.0f, 0.0f, 255.0f));
            colour.b = static_cast<sf::Uint8>(std::clamp(palette[type][2] * light * 255.0f, 0.0f, 255.0f));
            for (int i = 0; i < Scale; ++i)
                for (int j = 0; j < Scale; ++j)
                    image.setPixel(static_cast<unsigned>(x * Scale + i), static_cast<unsigned>(z * Scale + j), colour);
        }
    for (const Column& start : StartColumns)
        for (int i = 1; i < Scale - 1; ++i)
            for (int j = 1; j < Scale - 1; ++j)
                image.setPixel(static_cast<unsigned>(start.X * Scale + i), static_cast<unsigned>(start.Z * Scale + j),
                               sf::Color::Red);
    return image.saveToFile(path);
}

}  // namespace levels
