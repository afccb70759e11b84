// The loaders' hand-over to SFML: a font loaded from its bytes in memory draws
// from those bytes for as long as it is used, since FreeType reads a glyph
// from them the first time a letter is drawn at a size, long after the load.
#include "platform/DataLoaders.h"
#include "platform/GameWindow.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Text.hpp>
#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string FontFile()
{
    const std::string copied = std::string(BRIMOLUND_SOURCE_DIR) + "/data/FreeSansBold.ttf";
    return std::filesystem::exists(copied) ? copied : "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf";
}

// The window's picture of `line` in `font` at `size`, white on black.
sf::Image Drawn(const sf::Font& font, const std::string& line, unsigned size)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    sf::Text text(line, font, size);
    text.setPosition(10.0f, 10.0f);
    DrawOverlay(text);
    return ReadWindow();
}

bool SamePixels(const sf::Image& a, const sf::Image& b)
{
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), std::size_t{4} * a.getSize().x * a.getSize().y) == 0;
}

}  // namespace

// Each load, the first and one into the same font and bytes, is followed by
// allocations of the file's size filled with a pattern: memory the loader let
// go while the font still reads it is taken and overwritten by them (in the
// sanitizer build, which keeps freed memory from reuse, it is filled as it is
// freed), so such a font draws other pixels than the font read from the file,
// or none, or crashes. Then a failed load leaves both empty.
TEST(LoadFont, TheFontDrawsFromTheBytesTheLoaderKeeps)
{
    OpenTestWindow();
    sf::Font reference;
    ASSERT_TRUE(reference.loadFromFile(FontFile()));
    sf::Font font;
    std::vector<char> bytes;
    for (const unsigned size : {23u, 41u}) {
        SCOPED_TRACE("at size " + std::to_string(size));
        ASSERT_TRUE(LoadFont(font, bytes, FontFile()));
        ASSERT_FALSE(bytes.empty());
        std::vector<std::vector<char>> scribbles;
        for (int i = 0; i < 4; ++i)
            scribbles.emplace_back(bytes.size(), '\xA5');
        const std::string line = "Bot3 Wins: quick zephyrs jump 0123456789";
        const sf::Image ours = Drawn(font, line, size);
        EXPECT_FALSE(LitBox(ours, {0, 0, 800, 100}) == sf::FloatRect()) << "nothing drawn";
        EXPECT_TRUE(SamePixels(ours, Drawn(reference, line, size)));
    }
    const ErrorCapture quiet;
    EXPECT_FALSE(LoadFont(font, bytes, "missing.ttf"));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(font.getInfo().family.empty());
    EXPECT_NE(quiet.Text().find("missing.ttf"), std::string::npos) << quiet.Text();
}
