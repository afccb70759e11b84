/*
 * Loads the game's pictures, font and shader by reading each file through ReadDataFile with its
 * kind's size bound, then handing the bytes to SFML from memory with SFML's error stream caught.
 * Each loader empties its target first, so every early return leaves it empty, and each refusal
 * becomes one line on sf::err() through Refuse. LoadPicture goes through LoadPictureImage, so
 * CheckPicture judges the bytes before SFML decodes them or any texture is made. LoadFont moves
 * the bytes it read into the caller's vector, so they outlive the call that the font reads from.
 */
#include "platform/DataLoaders.h"

#include "platform/DataFiles.h"
#include "platform/PictureCheck.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>

#include <optional>
#include <sstream>

namespace {

// Runs an SFML call with what SFML writes to its error stream caught, so that
// a refusal comes out as one line naming the file. Returns the call's result;
// `said` gets SFML's words, on one line.
template <typename Call>
bool CatchingLibraryWords(Call call, std::string& said)
{
    std::ostringstream words;
    bool ok = false;
    {
        // Put back even if the call throws, before `words` goes.
        struct Restore {
            std::streambuf* Previous;
            ~Restore() { sf::err().rdbuf(Previous); }
        } restore{sf::err().rdbuf(words.rdbuf())};
        // While the call runs, whatever SFML writes to sf::err() lands in `words`; the guard was
        // built with the buffer it replaced and puts it back when this block ends, even on a
        // throw.
        ok = call();
    }
    said.clear();
    // Each line break or tab becomes one space, and a run of them becomes a single one; breaks
    // before any text add nothing. For example "A\n\nB\n" gives "A B " here and "A B" after the
    // trim below. Spaces already in SFML's text are kept as they are.
    for (const char c : words.str()) {
        if (c != '\n' && c != '\r' && c != '\t')
            said += c;
        else if (!said.empty() && said.back() != ' ')
            said += ' ';
    }
    while (!said.empty() && said.back() == ' ')
        said.pop_back();
    // A call that failed without writing anything still gets a reason to print.
    if (said.empty())
        said = "not accepted";
    return ok;
}

// Always false, so that a loader can end with `return Refuse(...)`.
bool Refuse(const char* kind, const std::string& name, const std::string& reason)
{
    sf::err() << kind << " \"" << name << "\" not loaded: " << reason << std::endl;
    return false;
}

}  // namespace

bool LoadPictureImage(sf::Image& image, const std::string& name)
{
    image = sf::Image();
    const std::optional<std::vector<char>> bytes = ReadDataFile(name, MaxPictureFileBytes, sf::err());
    if (!bytes)
        return false;  // ReadDataFile has said why
    // A non-empty result is the reason the picture is refused.
    const std::string problem = CheckPicture(bytes->data(), bytes->size());
    if (!problem.empty())
        return Refuse("Picture", name, problem);
    std::string said;
    if (!CatchingLibraryWords([&bytes, &image] { return image.loadFromMemory(bytes->data(), bytes->size()); },
                              said)) {
        // Emptied again after the failed load, so that a failure always leaves a 0 x 0 image.
        image = sf::Image();
        return Refuse("Picture", name, said);
    }
    return true;
}

bool LoadPicture(sf::Texture& picture, const std::string& name)
{
    picture = sf::Texture();
    // Decoded into an image first, so a texture gets the same checks as an image.
    sf::Image image;
    if (!LoadPictureImage(image, name))
        return false;
    std::string said;
    if (!CatchingLibraryWords([&image, &picture] { return picture.loadFromImage(image); }, said)) {
        picture = sf::Texture();
        return Refuse("Picture", name, said);
    }
    return true;
}

bool LoadFont(sf::Font& font, std::vector<char>& bytes, const std::string& name)
{
    font = sf::Font();
    // Cleared up front, so that every failure leaves `bytes` empty.
    bytes.clear();
    std::optional<std::vector<char>> read = ReadDataFile(name, MaxFontFileBytes, sf::err());
    if (!read)
        return false;
    std::string said;
    if (!CatchingLibraryWords([&font, &read] { return font.loadFromMemory(read->data(), read->size()); }, said)) {
        font = sf::Font();
        return Refuse("Font", name, said);
    }
    bytes = std::move(*read);  // the same storage: the font's pointer stays valid
    return true;
}

bool LoadFragmentShader(sf::Shader& shader, const std::string& name, std::string* source)
{
    // Unlike the other loaders, the shader is not reset first.
    const std::optional<std::vector<char>> bytes = ReadDataFile(name, MaxShaderFileBytes, sf::err());
    if (!bytes)
        return false;
    const std::string text(bytes->begin(), bytes->end());
    std::string said;
    if (!CatchingLibraryWords([&shader, &text] { return shader.loadFromMemory(text, sf::Shader::Fragment); }, said))
        return Refuse("Shader", name, said);
    // Written only on success, from the same text that was compiled.
    if (source)
        *source = text;
    return true;
}
