// Paints the menu pictures of the game into <data dir>/images: the main menu,
// the map selection and the instructions backgrounds (800 x 600) and the two
// button pictures (299 x 47). The backgrounds are the game's own block world
// drawn offscreen at dusk; the lettering is the game's font.
// Needs a display (run under scripts/with-display) and <data dir>/FreeSansBold.ttf.
// Usage: make_pictures <data dir>
#include "levels/LevelBuilders.h"
#include "pictures/BlockScene.h"
#include "pictures/PictureOps.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using pictures::Halve;
using pictures::Mix;
using pictures::Scale;

constexpr unsigned ScreenWidth = 800;
constexpr unsigned ScreenHeight = 600;
constexpr unsigned ButtonWidth = 299;
constexpr unsigned ButtonHeight = 47;

// The house colours: night blue above, a rust glow at the horizon, rust for
// accents, a cool slate for panels.
const sf::Color SkyTop(10, 12, 28);
const sf::Color SkyHorizon(120, 62, 44);
const sf::Color Rust(196, 96, 50);
const sf::Color RustLight(242, 170, 110);
const sf::Color Panel(10, 12, 20);

struct View {
    const char* Map;
    levels::Level (*Build)();
    scene::Eye Eye;
};

// The block world seen from the eye, set against a dusk sky, hazed with
// distance and darkened by `dim` (1 keeps it as drawn).
sf::Image DuskScene(const View& view, unsigned width, unsigned height, float dim)
{
    scene::LoadMap(view.Build(), view.Map);
    std::vector<float> distance;
    const unsigned largeWidth = 2 * width;
    const unsigned largeHeight = 2 * height;
    const sf::Image blocks = scene::DrawScene(view.Eye, largeWidth, largeHeight, false, 0.0f, 0.0f, &distance);
    sf::Image picture;
    picture.create(largeWidth, largeHeight);
    for (unsigned y = 0; y < largeHeight; ++y) {
        const float up = static_cast<float>(y) / static_cast<float>(largeHeight);
        const sf::Color sky = Mix(SkyTop, SkyHorizon, std::pow(up / 0.55f, 2.2f));
        for (unsigned x = 0; x < largeWidth; ++x) {
            const sf::Color block = blocks.getPixel(x, y);
            sf::Color colour = sky;
            if (block.a > 0) {
                const float far = distance[static_cast<size_t>(y) * largeWidth + x];
                const float haze = std::clamp((far - 35.0f) / 110.0f, 0.0f, 0.85f);
                colour = Mix(block, Scale(SkyHorizon, 0.8f), haze);
                colour.a = 255;
            }
            picture.setPixel(x, y, Scale(colour, dim));
        }
    }
    return Halve(picture);
}

// Darkens the picture towards its edges.
void Vignette(sf::Image& picture, float strength)
{
    const sf::Vector2u size = picture.getSize();
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x) {
            const float dx = (static_cast<float>(x) / size.x - 0.5f) * 2.0f;
            const float dy = (static_cast<float>(y) / size.y - 0.5f) * 2.0f;
            const float fall = 1.0f - strength * std::clamp((dx * dx + dy * dy - 0.3f) / 1.7f, 0.0f, 1.0f);
            picture.setPixel(x, y, Scale(picture.getPixel(x, y), fall));
        }
}

// A canvas for lettering and panels over a background picture.
class Canvas {
public:
    Canvas(const sf::Image& background, const sf::Font& font) : Font(font)
    {
        const sf::Vector2u size = background.getSize();
        Target.create(size.x, size.y);
        Background.loadFromImage(background);
        Target.clear();
        Target.draw(sf::Sprite(Background));
    }

    void Rectangle(float x, float y, float w, float h, sf::Color fill)
    {
        sf::RectangleShape shape({w, h});
        shape.setPosition(x, y);
        shape.setFillColor(fill);
        Target.draw(shape);
    }

    // Vertical gradient from `top` to `bottom` colour, alpha included.
    void Gradient(float x, float y, float w, float h, sf::Color top, sf::Color bottom)
    {
        for (int row = 0; row < static_cast<int>(h); ++row)
            Rectangle(x, y + static_cast<float>(row), w, 1.0f, Mix(top, bottom, static_cast<float>(row) / (h - 1.0f)));
    }

    sf::Text Make(const std::string& text, unsigned size, sf::Color fill) const
    {
        sf::Text drawn(text, Font, size);
        drawn.setFillColor(fill);
        return drawn;
    }

    // Draws text centred on (cx, top), with a soft shadow and an outline.
    void Lettering(const std::string& text, unsigned size, float cx, float top, sf::Color fill,
                   sf::Color outline, float outlineThickness, float shadowReach)
    {
        sf::Text drawn = Make(text, size, fill);
        const sf::FloatRect bounds = drawn.getLocalBounds();
        const float x = std::round(cx - bounds.left - bounds.width * 0.5f);
        const float y = std::round(top - bounds.top);
        // The shadow: the text in black, spread over a disc, faint per copy.
        sf::Text shadow = Make(text, size, sf::Color(0, 0, 0, 22));
        for (float dy = -shadowReach; dy <= shadowReach; dy += 2.0f)
            for (float dx = -shadowReach; dx <= shadowReach; dx += 2.0f)
                if (dx * dx + dy * dy <= shadowReach * shadowReach) {
                    shadow.setPosition(x + dx + shadowReach * 0.4f, y + dy + shadowReach * 0.6f);
                    Target.draw(shadow);
                }
        drawn.setOutlineColor(outline);
        drawn.setOutlineThickness(outlineThickness);
        drawn.setPosition(x, y);
        Target.draw(drawn);
    }

    void Plain(const std::string& text, unsigned size, float x, float y, sf::Color fill)
    {
        sf::Text drawn = Make(text, size, fill);
        drawn.setPosition(std::round(x), std::round(y));
        Target.draw(drawn);
    }

    void Picture(const sf::Image& picture, float x, float y)
    {
        sf::Texture texture;
        texture.loadFromImage(picture);
        sf::Sprite sprite(texture);
        sprite.setPosition(x, y);
        Target.draw(sprite);
    }

    sf::Image Finish()
    {
        Target.display();
        return Target.getTexture().copyToImage();
    }

private:
    const sf::Font& Font;
    sf::RenderTexture Target;
    sf::Texture Background;
};

const View CanyonDusk{"canyon", levels::BuildCanyon, {99.0f, 9.0f, 74.0f, 40.0f, -6.0f, 66.0f}};
const View IslandDusk{"island", levels::BuildIsland, {99.0f, 21.0f, 99.0f, 45.0f, -9.0f, 45.0f}};
const View IceDusk{"ice", levels::BuildIce, {96.0f, 16.0f, 96.0f, 40.0f, -8.0f, 40.0f}};

sf::Image MainMenu(const sf::Font& font)
{
    sf::Image background = DuskScene(CanyonDusk, ScreenWidth, ScreenHeight, 0.9f);
    Vignette(background, 0.55f);
    Canvas canvas(background, font);
    canvas.Gradient(0.0f, 0.0f, 800.0f, 260.0f, sf::Color(6, 8, 18, 150), sf::Color(6, 8, 18, 0));
    canvas.Lettering("Brimolund", 118, 400.0f, 62.0f, sf::Color(255, 246, 232), Rust, 4.0f, 10.0f);
    canvas.Lettering("Four fighters. One world of blocks. Last one standing wins.", 20, 400.0f, 214.0f,
                     sf::Color(236, 226, 214), sf::Color(0, 0, 0, 160), 1.5f, 4.0f);
    canvas.Plain("v" BRIMOLUND_VERSION, 16, 14.0f, 574.0f, sf::Color(200, 190, 180, 200));
    return canvas.Finish();
}

// A thumbnail of a map as the match camera sees it, with a thin frame.
sf::Image Thumbnail(const char* map, levels::Level (*build)(), unsigned width, unsigned height)
{
    scene::LoadMap(build(), map);
    const scene::Eye eye{80.0f, 33.0f, 80.0f, 43.0f, -6.0f, 43.0f};
    sf::Image shot = Halve(scene::DrawScene(eye, 2 * width, 2 * height));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            sf::Color c = shot.getPixel(x, y);
            if (c.a == 0)
                c = Mix(SkyTop, SkyHorizon, static_cast<float>(y) / static_cast<float>(height));
            c.a = 255;
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                c = RustLight;
            shot.setPixel(x, y, c);
        }
    return shot;
}

sf::Image MapSelect(const sf::Font& font)
{
    sf::Image background = DuskScene(IslandDusk, ScreenWidth, ScreenHeight, 0.55f);
    Vignette(background, 0.6f);
    // Thumbnails first: each draws offscreen in a context of its own.
    std::vector<sf::Image> thumbnails;
    thumbnails.push_back(Thumbnail("canyon", levels::BuildCanyon, 208, 84));
    thumbnails.push_back(Thumbnail("ice", levels::BuildIce, 208, 84));
    thumbnails.push_back(Thumbnail("island", levels::BuildIsland, 208, 84));
    Canvas canvas(background, font);
    canvas.Gradient(0.0f, 0.0f, 800.0f, 90.0f, sf::Color(6, 8, 18, 200), sf::Color(6, 8, 18, 0));
    canvas.Lettering("Choose a map", 44, 400.0f, 26.0f, sf::Color(255, 246, 232), Rust, 2.0f, 5.0f);
    const char* lines[3][2] = {
        {"Rust plateau cut by", "deep winding canyons"},
        {"Frozen sea: ridges,", "cracks, open water"},
        {"Green hills and sand", "beaches in a deep sea"},
    };
    for (int i = 0; i < 3; ++i) {
        const float top = 100.0f + 100.0f * static_cast<float>(i);
        canvas.Rectangle(566.0f, top - 22.0f, 216.0f, 92.0f, sf::Color(0, 0, 0, 120));
        canvas.Picture(thumbnails[static_cast<size_t>(i)], 570.0f, top - 18.0f);
        for (int line = 0; line < 2; ++line) {
            sf::Text text = canvas.Make(lines[i][line], 17, sf::Color(236, 226, 214));
            const float width = text.getLocalBounds().width;
            canvas.Plain(lines[i][line], 17, 236.0f - width, top + 2.0f + 21.0f * static_cast<float>(line),
                         sf::Color(236, 226, 214));
        }
    }
    return canvas.Finish();
}

sf::Image Instructions(const sf::Font& font)
{
    sf::Image background = DuskScene(IceDusk, ScreenWidth, ScreenHeight, 0.5f);
    Vignette(background, 0.6f);
    Canvas canvas(background, font);
    // The instructions are white text of size 35.5 from (10, 10), twelve
    // lines; the longest line sets the panel's width.
    sf::Text sample = canvas.Make("Maps are played as 4-person deathmatches, ", 36, sf::Color::White);
    const float panelWidth = std::min(800.0f, 10.0f + sample.getLocalBounds().width + 28.0f);
    const float panelHeight = 530.0f;
    canvas.Rectangle(0.0f, 0.0f, panelWidth, panelHeight, sf::Color(Panel.r, Panel.g, Panel.b, 222));
    // Below the panel the ice shows through a dusky veil, behind "Back".
    canvas.Gradient(0.0f, panelHeight, 800.0f, 600.0f - panelHeight, sf::Color(Panel.r, Panel.g, Panel.b, 110),
                    sf::Color(Panel.r, Panel.g, Panel.b, 190));
    canvas.Rectangle(0.0f, panelHeight, panelWidth, 3.0f, Rust);
    if (panelWidth < 800.0f)
        canvas.Rectangle(panelWidth, 0.0f, 3.0f, panelHeight + 3.0f, Rust);
    return canvas.Finish();
}

// A button face: a vertical gradient with a light top edge, a dark bottom
// edge and a frame, so that it reads as a raised plate.
sf::Image Button(sf::Color top, sf::Color bottom, sf::Color frame, sf::Color bevel)
{
    sf::Image face;
    face.create(ButtonWidth, ButtonHeight);
    for (unsigned y = 0; y < ButtonHeight; ++y)
        for (unsigned x = 0; x < ButtonWidth; ++x) {
            sf::Color c = Mix(top, bottom, static_cast<float>(y) / (ButtonHeight - 1.0f));
            if (y == 2)
                c = Mix(c, bevel, 0.6f);
            if (y == ButtonHeight - 3)
                c = Scale(c, 0.7f);
            if (x < 2 || y < 2 || x >= ButtonWidth - 2 || y >= ButtonHeight - 2)
                c = frame;
            // Rounded corners: the corner pixels take the frame's colour at
            // half strength over transparency.
            const bool corner = (x == 0 || x == ButtonWidth - 1) && (y == 0 || y == ButtonHeight - 1);
            if (corner)
                c.a = 0;
            face.setPixel(x, y, c);
        }
    return face;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: make_pictures <data dir>\n";
        return 2;
    }
    const std::filesystem::path dataDir = argv[1];
    sf::Font font;
    if (!font.loadFromFile((dataDir / "FreeSansBold.ttf").string())) {
        std::cerr << "make_pictures needs " << (dataDir / "FreeSansBold.ttf") << " (scripts/build copies it)\n";
        return 1;
    }
    const std::filesystem::path images = dataDir / "images";
    std::filesystem::create_directories(images);
    bool saved = true;
    saved &= Button(sf::Color(58, 64, 80), sf::Color(28, 31, 42), sf::Color(104, 112, 130), sf::Color(140, 150, 170))
                 .saveToFile((images / "buttonu.png").string());
    saved &= Button(sf::Color(180, 84, 40), sf::Color(116, 46, 20), RustLight, sf::Color(236, 160, 110))
                 .saveToFile((images / "buttons.png").string());
    saved &= MainMenu(font).saveToFile((images / "menuback.png").string());
    saved &= MapSelect(font).saveToFile((images / "menuback2.png").string());
    saved &= Instructions(font).saveToFile((images / "menuback3.png").string());
    if (!saved)
        std::cerr << "could not write every picture into " << images << "\n";
    return saved ? 0 : 1;
}
