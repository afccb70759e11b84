// The check before a picture is decoded: every PNG layout the game could be
// given passes (and SFML decodes it), and pictures that are too large, lie
// about their size, are cut short or are not PNG are refused with a reason.
#include "HostileData.h"
#include "platform/PictureCheck.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

// Checks a copy that ends against a guard page: a read past the last byte
// ends the test program.
std::string Check(const std::string& bytes)
{
    const GuardedBytes guarded(bytes);
    return CheckPicture(guarded.Data(), guarded.Size());
}

std::string DataPicture(const char* name)
{
    return ReadBytes(std::string(BRIMOLUND_SOURCE_DIR) + "/data/images/" + name);
}

}  // namespace

TEST(PictureCheck, TheGamesPicturesPass)
{
    for (const char* name : {"menuback.png", "menuback2.png", "menuback3.png", "buttons.png", "buttonu.png"})
        EXPECT_EQ(Check(DataPicture(name)), "") << name;
}

// Layouts of every colour type, the narrow and wide depths, interlaced or
// not: the check lets them through, and SFML decodes them at their size.
TEST(PictureCheck, EveryPngLayoutWithinTheBoundsPasses)
{
    const PngLayout layouts[] = {
        {1, 1, 8, 6, false},        {800, 600, 8, 2, false}, {13, 7, 1, 0, false},  {9, 9, 4, 3, true},
        {5, 3, 16, 4, true},        {33, 17, 2, 3, false},   {17, 33, 16, 2, true}, {1, 4096, 8, 6, false},
        {4096, 4096, 8, 6, false},  {4096, 4096, 16, 0, true},
    };
    for (const PngLayout& layout : layouts) {
        const std::string name = std::to_string(layout.Width) + " x " + std::to_string(layout.Height) +
                                 ", " + std::to_string(layout.Depth) + " bits, colour type " +
                                 std::to_string(layout.ColourType) + (layout.Interlaced ? ", interlaced" : "");
        const std::string png = MakePng(layout);
        EXPECT_EQ(Check(png), "") << name;
        if (layout.Width * layout.Height > 1000000)
            continue;  // decoding the largest ones would only take time
        sf::Image image;
        ASSERT_TRUE(image.loadFromMemory(png.data(), png.size())) << name;
        EXPECT_EQ(image.getSize(), sf::Vector2u(layout.Width, layout.Height)) << name;
    }
}

TEST(PictureCheck, PicturesTheGameCannotUseAreRefused)
{
    const std::string small = MakePng({16, 16, 8, 6, false});
    std::string textFirst = small;  // a tEXt chunk before IHDR
    textFirst.insert(8, std::string("\0\0\0\0tEXt\0\0\0\0", 12));
    std::string longHeader = small;  // IHDR of 12 bytes
    longHeader[11] = 12;
    std::string pastTheEnd = small;  // IDAT's length beyond the file
    pastTheEnd[33] = '\x7F';
    std::string brokenData = small;  // IDAT bytes that do not inflate
    brokenData[41] = '\xFF';
    brokenData[42] = '\xFF';
    std::string noData = small.substr(0, 33) + small.substr(small.size() - 12);
    // The IDAT chunk's data runs to the end of the file, or into its CRC,
    // with no room left for the CRC's four bytes (IEND is the last 12 bytes,
    // the IDAT's CRC the 4 before).
    const std::string noCrc = small.substr(0, small.size() - 16);
    const std::string halfCrc = small.substr(0, small.size() - 14);
    const std::size_t halfStream = (MakePng({64, 64, 8, 6, false}).size() - 57) / 2;  // 57: all but IDAT's data
    const std::string menu = DataPicture("menuback.png");
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Reason;  // a part of the reason given
    };
    const Case cases[] = {
        {"empty", "", "not a PNG"},
        {"text", "a picture, honestly", "not a PNG"},
        {"BMP", "BM" + std::string(60, '\0'), "not a PNG"},
        {"GIF", "GIF89a" + std::string(60, '\0'), "not a PNG"},
        {"JPEG", "\xFF\xD8\xFF\xE0" + std::string(60, '\0'), "not a PNG"},
        {"TGA", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\x20\0", 18), "not a PNG"},
        {"17000 x 17000", MakePng({17000, 17000, 8, 6, false}, 1024), "17000 x 17000 pixels"},
        {"4097 wide", MakePng({4097, 1, 8, 6, false}), "4097 x 1 pixels"},
        {"4097 high", MakePng({1, 4097, 8, 6, false}), "1 x 4097 pixels"},
        {"4096 x 4096 at 64 bits a pixel", MakePng({4096, 4096, 16, 6, false}, 1024), "RGBA picture"},
        {"no width", MakePng({0, 5, 8, 6, false}, 16), "broken IHDR"},
        {"RGB of 4 bits", MakePng({4, 4, 4, 2, false}, 16), "broken IHDR"},
        {"colour type 5", MakePng({4, 4, 8, 5, false}, 16), "broken IHDR"},
        {"palette of 16 bits", MakePng({4, 4, 16, 3, false}, 16), "broken IHDR"},
        {"IHDR not first", textFirst, "no IHDR"},
        {"IHDR of 12 bytes", longHeader, "no IHDR"},
        {"the signature alone", small.substr(0, 8), "no IHDR"},
        {"cut inside the pixel data", small.substr(0, 45), "past the end"},
        {"cut inside a chunk header", small.substr(0, small.size() - 5), "cut off"},
        {"half the menu picture", menu.substr(0, menu.size() / 2), "past the end"},
        {"a chunk longer than the file", pastTheEnd, "past the end"},
        {"pixel data to the end, no CRC", noCrc, "past the end"},
        {"pixel data into a cut CRC", halfCrc, "past the end"},
        {"pixel data that does not inflate", brokenData, "broken pixel data"},
        {"no pixel data", noData, "pixel data cut off"},
        // Every chunk whole, the compressed stream inside cut short: SFML
        // would draw the rows that are there and make up the rest.
        {"pixel data cut to half its stream", MakePng({64, 64, 8, 6, false}, 0, halfStream), "pixel data cut off"},
        {"pixel data without the stream's checksum", MakePng({64, 64, 8, 6, false}, 0, 4), "pixel data cut off"},
        {"16 x 16 unpacking to 256 MiB", MakePng({16, 16, 8, 6, false}, 256u << 20), "more than its rows hold"},
        {"one byte too many", MakePng({16, 16, 8, 6, false}, PngRawBytes({16, 16, 8, 6, false}) + 1),
         "more than its rows hold"},
    };
    for (const Case& c : cases) {
        const std::string reason = Check(c.Bytes);
        EXPECT_NE(reason.find(c.Reason), std::string::npos) << c.Name << ": \"" << reason << '"';
    }
}

// The interlace method, IHDR's last byte (at 28): PNG has 0 (none) and 1
// (Adam7). Any other is refused, also where the pixel data would fit the
// rows of one of them.
TEST(PictureCheck, TheInterlaceMethodIsNoneOrAdam7)
{
    constexpr std::size_t InterlaceAt = 28;
    for (const bool interlaced : {false, true}) {
        const std::string png = MakePng({16, 16, 8, 6, interlaced});
        ASSERT_EQ(png[InterlaceAt], interlaced ? 1 : 0);
        EXPECT_EQ(Check(png), "") << "method " << (interlaced ? 1 : 0);
    }
    for (const int method : {2, 3, 255}) {
        std::string png = MakePng({16, 16, 8, 6, false});
        png[InterlaceAt] = static_cast<char>(method);
        EXPECT_NE(Check(png).find("broken IHDR"), std::string::npos) << "method " << method;
    }
}
