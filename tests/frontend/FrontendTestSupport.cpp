/*
 * Builds what the front-end tests draw with: a font loaded at most once, button pictures filled
 * with plain colours, picture files written to disk, a mouse state set through GameInput, and a
 * colour match with a small tolerance. FrontendTest's SetUp opens the window, ensures the font,
 * refills both pictures, zeroes the sound requests and clears the frame before each test, and its
 * TearDown releases all input. A global gtest environment frees the pictures, the font and the
 * window once, after every test has run.
 */
#include "FrontendTestSupport.h"

#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

void LoadTestFont()
{
    // An empty family name means no font has been loaded yet, so the files are read only on the
    // first call; the repository's copy is tried before the system path.
    if (GameFont.getInfo().family.empty()) {
        const std::string ours = std::string(BRIMOLUND_SOURCE_DIR) + "/data/FreeSansBold.ttf";
        if (!GameFont.loadFromFile(ours))
            GameFont.loadFromFile("/usr/share/fonts/truetype/freefont/FreeSansBold.ttf");
    }
}

void MakeButtonPictures(sf::Color hover, sf::Color idle, unsigned width, unsigned height)
{
    // Called before the two pictures are filled, since both are reached through ButtonHoverImage
    // and ButtonIdleImage; the one sf::Image is then reused for each colour.
    CreateButtonImages();
    sf::Image image;
    image.create(width, height, hover);
    ButtonHoverImage->loadFromImage(image);
    image.create(width, height, idle);
    ButtonIdleImage->loadFromImage(image);
}

void WritePicture(const std::filesystem::path& path, sf::Color colour, unsigned width, unsigned height)
{
    // Creating the parent first lets a test write into a directory that does not exist yet.
    std::filesystem::create_directories(path.parent_path());
    sf::Image image;
    image.create(width, height, colour);
    image.saveToFile(path.string());
}

void SetMouse(int x, int y, bool left, bool right, bool middle)
{
    // Releasing everything first is what leaves only the buttons named here held.
    GameInput->ReleaseAll();
    GameInput->SetMousePosition(x, y);
    GameInput->SetMouseButton(sf::Mouse::Left, left);
    GameInput->SetMouseButton(sf::Mouse::Right, right);
    GameInput->SetMouseButton(sf::Mouse::Middle, middle);
}

bool Near(sf::Color a, sf::Color b)
{
    // The channels are promoted to int, so a difference can be negative before abs; with a
    // tolerance of 3, (200, 40, 40) is near (203, 37, 40) but not (204, 40, 40).
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

namespace {

// Releases the pictures, the font and the window before the program exits,
// in the game's own shutdown order, rather than leaving the font's textures
// and the window's context to the end of the process.
class ReleaseSharedObjects : public ::testing::Environment {
public:
    // Runs once after all tests: the pictures, then the font (by assigning an empty one), then the
    // window.
    void TearDown() override
    {
        DestroyButtonImages();
        GameFont = sf::Font();
        DestroyMainWindow();
    }
};

// Registering at static initialisation puts the environment in place before any test runs; gtest
// owns the object, and the pointer is kept only so the call happens.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new ReleaseSharedObjects);

}  // namespace

void FrontendTest::SetUp()
{
    OpenTestWindow();
    LoadTestFont();
    MakeButtonPictures(HoverColour, IdleColour);
    // Zeroing the requests lets each test count PlayRequests from zero.
    SelectSound.ResetRequests();
    MainWindow->clear(sf::Color::Black);
}

void FrontendTest::TearDown() { GameInput->ReleaseAll(); }
