/*
 * Loads pictures, fonts and fragment shaders from the bytes that ReadDataFile returns. Pictures
 * are checked with CheckPicture before SFML sees them. While SFML decodes, a LibraryWords object
 * sends sf::err() into a string. When a load fails, that text, folded to one line, is the reason
 * Refuse writes in a single "not loaded" line. The picture and font loaders reset their target
 * first, so a failure leaves an empty object rather than the earlier one.
 */
#include "app/DataLoaders.h"

#include "app/DataFiles.h"
#include "app/PictureCheck.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>

#include <optional>
#include <sstream>

namespace {

// Catches what SFML writes to its error stream while it exists, so that a
// refusal comes out as one line naming the file.
class LibraryWords {
public:
    // Words is declared before Previous, so it is already constructed when its buffer is handed to
    // sf::err() here.
    LibraryWords() : Previous(sf::err().rdbuf(Words.rdbuf())) {}
    // Puts back the buffer that was in place before, so the redirection lasts exactly as long as
    // the object.
    ~LibraryWords() { sf::err().rdbuf(Previous); }
    LibraryWords(const LibraryWords&) = delete;
    LibraryWords& operator=(const LibraryWords&) = delete;

    // What SFML said, on one line.
    std::string Said() const
    {
        std::string said;
        for (const char c : Words.str()) {
            // Newlines, carriage returns and tabs become one space, and runs of them collapse:
            // "a\n\tb\n" gives "a b".
            const bool space = c == '\n' || c == '\r' || c == '\t';
            if (!space)
                said += c;
            else if (!said.empty() && said.back() != ' ')
                said += ' ';
        }
        while (!said.empty() && said.back() == ' ')
            said.pop_back();
        // SFML may fail without saying anything, and the line still needs a reason.
        return said.empty() ? "not accepted" : said;
    }

private:
    std::ostringstream Words;
    std::streambuf* Previous = nullptr;
};

bool Refuse(const char* kind, const std::string& name, const std::string& reason)
{
    sf::err() << kind << " \"" << name << "\" not loaded: " << reason << std::endl;
    return false;
}

}  // namespace

bool LoadPicture(sf::Texture& picture, const std::string& name)
{
    // Reset first, so an early return on a read failure leaves an empty texture too.
    picture = sf::Texture();
    const std::optional<std::vector<char>> bytes = ReadDataFile(name, MaxPictureFileBytes, sf::err());
    if (!bytes)
        return false;  // ReadDataFile has said why
    // A non-empty result is the check's reason for refusing, and SFML never decodes those bytes.
    const std::string problem = CheckPicture(bytes->data(), bytes->size());
    if (!problem.empty())
        return Refuse("Picture", name, problem);
    const LibraryWords words;
    sf::Image image;
    if (!image.loadFromMemory(bytes->data(), bytes->size()) || !picture.loadFromImage(image)) {
        picture = sf::Texture();
        return Refuse("Picture", name, words.Said());
    }
    return true;
}

bool LoadFont(sf::Font& font, std::vector<char>& bytes, const std::string& name)
{
    font = sf::Font();
    // bytes is cleared up front, so after a failure the caller holds no stale storage from an
    // earlier font.
    bytes.clear();
    std::optional<std::vector<char>> read = ReadDataFile(name, MaxFontFileBytes, sf::err());
    if (!read)
        return false;
    const LibraryWords words;
    if (!font.loadFromMemory(read->data(), read->size())) {
        font = sf::Font();
        return Refuse("Font", name, words.Said());
    }
    bytes = std::move(*read);  // the same storage: the font's pointer stays valid
    return true;
}

bool LoadFragmentShader(sf::Shader& shader, const std::string& name)
{
    const std::optional<std::vector<char>> bytes = ReadDataFile(name, MaxShaderFileBytes, sf::err());
    if (!bytes)
        return false;
    const LibraryWords words;
    // The shader is loaded as a fragment shader from the file's bytes taken as source text.
    if (!shader.loadFromMemory(std::string(bytes->begin(), bytes->end()), sf::Shader::Fragment))
        return Refuse("Shader", name, words.Said());
    return true;
}
