// The committed pictures, sounds and bloom shader: the sizes the screens rely
// on, the sound format and lengths, sounds that start and end silent and are
// what the sound tool makes today, and a shader that compiles and glows.
#include "platform/Camera.h"
#include "platform/SharedObjects.h"
#include "sounds/SoundRecipes.h"
#include "support/TestSupport.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string DataPath(const std::string& name) { return std::string(BRIMOLUND_SOURCE_DIR) + "/data/" + name; }

struct PictureCase {
    const char* File;
    unsigned Width;
    unsigned Height;
};

void PrintTo(const PictureCase& picture, std::ostream* out) { *out << picture.File; }

const PictureCase Pictures[] = {
    {"images/menuback.png", 800, 600},  {"images/menuback2.png", 800, 600}, {"images/menuback3.png", 800, 600},
    {"images/buttons.png", 299, 47},    {"images/buttonu.png", 299, 47},
};

class Picture : public testing::TestWithParam<PictureCase> {};

TEST_P(Picture, LoadsAtItsSize)
{
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile(DataPath(GetParam().File)));
    EXPECT_EQ(image.getSize(), sf::Vector2u(GetParam().Width, GetParam().Height));
}

INSTANTIATE_TEST_SUITE_P(Menus, Picture, testing::ValuesIn(Pictures),
                         [](const testing::TestParamInfo<PictureCase>& param) {
                             std::string name = std::string(param.param.File).substr(7);
                             return name.substr(0, name.find('.'));
                         });

double Luminance(sf::Color c) { return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0; }

// Relative luminance of an sRGB colour, as contrast ratios are defined on it.
double RelativeLuminance(sf::Color c)
{
    auto linear = [](sf::Uint8 v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

TEST(Pictures, WhiteCaptionsStandOutOnBothButtons)
{
    // The 35-pixel bold captions are large text: white on every pixel under
    // them must reach a contrast of 4 : 1 (3 : 1 is the usual floor for large
    // text).
    for (const char* file : {"images/buttons.png", "images/buttonu.png"}) {
        sf::Image image;
        ASSERT_TRUE(image.loadFromFile(DataPath(file)));
        double brightest = 0.0;
        for (unsigned y = 4; y < 43; ++y)
            for (unsigned x = 4; x < 295; ++x)
                brightest = std::max(brightest, RelativeLuminance(image.getPixel(x, y)));
        EXPECT_GE(1.05 / (brightest + 0.05), 4.0) << file;
    }
}

TEST(Pictures, InstructionsAreaIsCalmAndDark)
{
    // The instructions are white text from (10, 10) over some twelve lines:
    // the area under them must be dark and nearly even.
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile(DataPath("images/menuback3.png")));
    double sum = 0.0;
    double brightest = 0.0;
    int count = 0;
    for (unsigned y = 10; y < 500; y += 3)
        for (unsigned x = 10; x < 760; x += 3) {
            const double l = Luminance(image.getPixel(x, y));
            sum += l;
            brightest = std::max(brightest, l);
            ++count;
        }
    EXPECT_LT(sum / count, 0.12);
    EXPECT_LT(brightest, 0.3);
}

struct SoundCase {
    const char* File;
    float MinSeconds;
    float MaxSeconds;
};

void PrintTo(const SoundCase& sound, std::ostream* out) { *out << sound.File; }

const SoundCase Sounds[] = {
    {"explosion1.wav", 0.15f, 0.6f},
    {"explosion2.wav", 0.8f, 1.99f},
    {"shoot.wav", 0.03f, 0.2f},
    {"select.wav", 0.02f, 0.15f},
};

class SoundFile : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, DecodesAsMono16BitAt44100WithTheExpectedLength)
{
    sf::InputSoundFile file;
    ASSERT_TRUE(file.openFromFile(DataPath(std::string("sounds/") + GetParam().File)));
    EXPECT_EQ(file.getChannelCount(), 1u);
    EXPECT_EQ(file.getSampleRate(), 44100u);
    EXPECT_GE(file.getDuration().asSeconds(), GetParam().MinSeconds);
    EXPECT_LE(file.getDuration().asSeconds(), GetParam().MaxSeconds);
    std::vector<sf::Int16> samples(static_cast<size_t>(file.getSampleCount()));
    ASSERT_EQ(file.read(samples.data(), samples.size()), samples.size());

    // No click: the sound starts and ends at zero and stays under a ramp to
    // full scale over its first millisecond and its last 4.5 milliseconds;
    // the peak is near full scale (normalised).
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    for (size_t i = 0; i < 200; ++i) {
        if (i < 44) {
            EXPECT_LE(std::abs(samples[i]), 32767 * static_cast<int>(i) / 44) << "sample " << i;
        }
        EXPECT_LE(std::abs(samples[samples.size() - 1 - i]), 32767 * static_cast<int>(i) / 200)
            << "sample from the end " << i;
    }
    int peak = 0;
    for (sf::Int16 s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 16000);
    EXPECT_LE(peak, 32767 * 9 / 10);
}

TEST_P(SoundFile, IsWhatTheSoundToolMakes)
{
    std::ifstream in(DataPath(std::string("sounds/") + GetParam().File), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool found = false;
    for (const sounds::Effect& effect : sounds::AllEffects())
        if (std::string(effect.File) == GetParam().File) {
            found = true;
            EXPECT_TRUE(sounds::WaveFile(effect.Samples) == bytes) << "run tools/make-assets";
        }
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Effects, SoundFile, testing::ValuesIn(Sounds),
                         [](const testing::TestParamInfo<SoundCase>& param) {
                             std::string name = param.param.File;
                             return name.substr(0, name.find('.'));
                         });

TEST(SelectSound, IsAClickWithASilentTail)
{
    // Replayed whenever it has ended while a button is held: the sound must
    // be silent for most of its length so the repeats tick.
    sf::InputSoundFile file;
    ASSERT_TRUE(file.openFromFile(DataPath("sounds/select.wav")));
    std::vector<sf::Int16> samples(static_cast<size_t>(file.getSampleCount()));
    file.read(samples.data(), samples.size());
    size_t lastLoud = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 300)
            lastLoud = i;
    EXPECT_LT(lastLoud, samples.size() / 2);
    EXPECT_GE(samples.size(), 44100u * 6 / 100) << "at least 60 ms between ticks";
}

TEST(BloomShader, CompilesAndGlowsAroundBrightPartsOnly)
{
    OpenTestWindow();
    ASSERT_TRUE(sf::Shader::isAvailable());
    sf::Shader bloom;
    ASSERT_TRUE(bloom.loadFromFile(DataPath("bloom.sfx"), sf::Shader::Fragment));
    bloom.setUniform("framebuffer", sf::Shader::CurrentTexture);

    // A frame: black on the left half, mid grey on the right half, and a
    // white 8 x 8 square in the black half at (200, 300).
    sf::Image frame;
    frame.create(800, 600, sf::Color::Black);
    for (unsigned y = 0; y < 600; ++y)
        for (unsigned x = 400; x < 800; ++x)
            frame.setPixel(x, y, sf::Color(100, 100, 100));
    for (unsigned y = 300; y < 308; ++y)
        for (unsigned x = 200; x < 208; ++x)
            frame.setPixel(x, y, sf::Color::White);
    sf::Texture input;
    ASSERT_TRUE(input.loadFromImage(frame));
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(800, 600));
    target.clear();
    target.draw(sf::Sprite(input), sf::RenderStates(&bloom));
    target.display();
    const sf::Image result = target.getTexture().copyToImage();

    EXPECT_EQ(result.getPixel(204, 304), sf::Color::White);
    EXPECT_GT(result.getPixel(210, 304).r, 20) << "glow beside the square";
    EXPECT_GT(result.getPixel(204, 297).r, 20) << "glow above the square";
    EXPECT_EQ(result.getPixel(100, 100), sf::Color::Black) << "far from it, black stays black";
    const sf::Color grey = result.getPixel(600, 300);
    EXPECT_NEAR(grey.r, 100, 1) << "a plain mid-grey area is left as it is";
    EXPECT_EQ(grey.a, 255);
    // SFML drew the sprite with the window's context current and left its own
    // 2-D state there; the tests after this one draw the 3-D scene.
    MainWindow->setActive(true);
    SetupScene();
}

}  // namespace

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The version is the one the project declares: a new version needs a page
// that says so.
TEST(AboutFile, NamesTheGameItsControlsCreditsLicenceAndVersion)
{
    const std::string page = ReadText(DataPath("about.html"));
    ASSERT_FALSE(page.empty());
    for (const char* needed : {"<title>About Brimolund</title>", "Version " BRIMOLUND_VERSION,
                               "<footer>Brimolund " BRIMOLUND_VERSION "</footer>", "<kbd>W</kbd>", "<kbd>A</kbd>",
                               "<kbd>S</kbd>", "<kbd>D</kbd>", "Left mouse button", "Right mouse button", "<kbd>P</kbd>",
                               "<kbd>Space</kbd>", "<kbd>F</kbd>", "<kbd>F1</kbd>", "<kbd>Escape</kbd>",
                               "FreeSansBold", "GNU FreeFont", "Debian", "MIT License"})
        EXPECT_NE(page.find(needed), std::string::npos) << needed;
}

TEST(AboutFile, NeedsNothingFromOutside)
{
    // Opened from the data directory, possibly offline: no scripts, no
    // links to style sheets, pictures or fonts elsewhere.
    const std::string page = ReadText(DataPath("about.html"));
    for (const char* remote : {"http:", "https:", "//", "src=", "<link", "<script", "@import", "url("})
        EXPECT_EQ(page.find(remote), std::string::npos) << remote;
}

}  // namespace
