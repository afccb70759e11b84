// Draws the game's icon into <icon dir>/brimolund-<size>.png at 48, 64, 128
// and 256 pixels: a block of the Canyon world cut out and floating, seen from
// above a corner with the game's own renderer, a crater bitten into the
// corner nearest the eye; transparent around it. The block is drawn once,
// large, and scaled down to each size, so its edges stay smooth.
// With a data directory, the 64-pixel icon also goes to
// <data dir>/images/icon.png, the icon of the game's windows.
// Needs a display (run under scripts/with-display).
// Usage: make_icons <icon dir> [<data dir>]
#include "levels/LevelBuilders.h"
#include "pictures/BlockScene.h"
#include "pictures/PictureOps.h"

#include "world/DerivedMaps.h"
#include "world/TerrainEdits.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The block kept of the Canyon world: a square of columns where green
// terraces step down a rust canyon wall to the grey floor, all 14 layers deep.
struct Cutout {
    int X = 0;
    int Z = 0;
    int Size = 0;
};
const Cutout Block{65, 35, 14};

// A crater blown into the corner nearest the eye, as a blast leaves one.
constexpr int CraterLayer = 5;
constexpr float CraterRadius = 5.0f;

// The picture everything is cut from: large enough that every icon size is
// at least eight source pixels per icon pixel.
constexpr unsigned DrawSize = 2048;

// The size of the icon the game gives its windows.
constexpr unsigned WindowIconSize = 64;
// Room left around the block, as a share of the icon's side.
constexpr float Margin = 0.03f;

// Empties every cell outside the cut-out and brings the derived maps up to
// date, so that its sides show their layers.
void KeepOnly(const Cutout& block)
{
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z) {
                const bool inside = x >= block.X && x < block.X + block.Size && z >= block.Z && z < block.Z + block.Size;
                if (!inside)
                    BlockGrid[x][layer][z] = 0;
            }
    UpdateExposure();
    UpdateShadows();
}

// The square around everything drawn (alpha above 0), widened by the margin
// on every side; it may reach beyond the picture, where it is transparent.
sf::IntRect SquareAroundDrawn(const sf::Image& picture)
{
    const sf::Vector2u size = picture.getSize();
    int left = static_cast<int>(size.x), top = static_cast<int>(size.y), right = -1, bottom = -1;
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            if (picture.getPixel(x, y).a > 0) {
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
                top = std::min(top, static_cast<int>(y));
                bottom = std::max(bottom, static_cast<int>(y));
            }
    const int side = static_cast<int>(std::max(right - left + 1, bottom - top + 1) / (1.0f - 2.0f * Margin));
    return sf::IntRect((left + right + 1 - side) / 2, (top + bottom + 1 - side) / 2, side, side);
}

// The cut-out seen from above its corner nearest the world's origin, where
// the light comes from, so that its two visible sides are lit.
sf::Image DrawBlock()
{
    scene::LoadMap(levels::BuildCanyon(), "canyon");
    CarveCrater(Block.X, CraterLayer, Block.Z, CraterRadius);
    KeepOnly(Block);
    const float centreX = static_cast<float>(Block.X) + static_cast<float>(Block.Size) * 0.5f;
    const float centreZ = static_cast<float>(Block.Z) + static_cast<float>(Block.Size) * 0.5f;
    const float reach = static_cast<float>(Block.Size) - 1.0f;
    const scene::Eye eye{centreX - reach, static_cast<float>(Block.Size), centreZ - reach, centreX, -6.0f, centreZ};
    return scene::DrawScene(eye, DrawSize, DrawSize);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: make_icons <icon dir> [<data dir>]\n";
        return 2;
    }
    const std::filesystem::path icons = argv[1];
    std::filesystem::create_directories(icons);
    const sf::Image block = DrawBlock();
    const sf::IntRect square = SquareAroundDrawn(block);
    bool saved = true;
    for (unsigned size : {48u, 64u, 128u, 256u}) {
        const sf::Image icon = pictures::ScaleDown(block, square, size, size);
        saved &= icon.saveToFile((icons / ("brimolund-" + std::to_string(size) + ".png")).string());
        if (size == WindowIconSize && argc > 2)
            saved &= icon.saveToFile((std::filesystem::path(argv[2]) / "images" / "icon.png").string());
    }
    if (!saved)
        std::cerr << "could not write every icon into " << icons << "\n";
    return saved ? 0 : 1;
}
